#pragma once
// The process under a locale whose decimal separator is a comma ("0,5"), made for the test in
// a folder of its own with the system's locale compiler. Active() is false when the system
// cannot make one; the classic locale comes back at the end.
#include <clocale>
#include <cstdlib>
#include <filesystem>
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
        // The C library's switch, as the start-up's switch to a named user locale makes it (the
        // C++ library's own loader of named locales keeps a block of the C library's for good).
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return;
        m_bActive = std::strtod("0.5", nullptr) == 0.0;
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return m_bActive; }

private:
    std::string m_folder;
    bool m_bActive = false;
};

}  // namespace gctest
