#pragma once
// The process under a locale whose decimal separator is a comma ("0,5"), made for the test in
// a folder of its own with the system's locale compiler. Active() is false when the system
// cannot make one; the classic locale comes back at the end.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>

namespace gctest {

class CommaDecimalLocale {
public:
    explicit CommaDecimalLocale(const std::string& folder) : m_folder(folder + "locale")
    {
        std::filesystem::create_directories(m_folder);
        const std::string make = "localedef -i de_DE -f UTF-8 '" + m_folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        setenv("LOCPATH", m_folder.c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        try {
            std::locale::global(std::locale(""));
        } catch (const std::runtime_error&) {
            return;
        }
        m_bActive = std::strtod("0.5", nullptr) == 0.0;
    }
    ~CommaDecimalLocale()
    {
        unsetenv("LC_ALL");
        unsetenv("LOCPATH");
        std::locale::global(std::locale::classic());
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return m_bActive; }

private:
    std::string m_folder;
    bool m_bActive = false;
};

}  // namespace gctest
