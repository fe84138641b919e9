#pragma once
// The one road of a secret through the module: room and invitation passwords, the login
// password and the web token. A secret is held only in a SecretText (system code page) and goes
// to the lobby library only as a WideSecret (UTF-16); both keep their text in one heap block of
// their own, sized once, never copied or moved, and wiped before it goes. Neither converts
// through a std::string: AnsiToWide and WideToAnsi are for texts that are no secrets.
//
// How a secret comes in and goes out:
//   - from a script: ReadSecretArg (Ludrack/ScriptFunc/ScriptSecretArg.h) reads the argument
//     straight into a SecretText;
//   - from the lobby library (UTF-16): SecretText::AssignWide;
//   - to the lobby library: a WideSecret made from the SecretText, alive until the call returns;
//     CLobbyState's requests take the SecretText (CreateRoom, EnterRoom) and make it themselves;
//   - to the account login: SecretText::View, which the login seals at once (SealedText).
#include <cstddef>
#include <string_view>

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) { Assign(text); }
    ~SecretText() { Clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Replaces the held text (the old one wiped); text may be a view of the held text.
    void Assign(std::string_view text);
    // The library's UTF-16 text in the system code page; null, or a text that does not convert,
    // gives the empty text.
    void AssignWide(const char16_t* text);
    // Wipes and frees the text; the empty text after.
    void Clear();

    bool Empty() const { return m_uLength == 0; }
    size_t Length() const { return m_uLength; }
    std::string_view View() const { return {CStr(), m_uLength}; }
    const char* CStr() const { return m_pText ? m_pText : ""; }

private:
    // Takes a block of length + 1 bytes holding the text and its terminator.
    void Adopt(char* block, size_t length);

    char* m_pText = nullptr;
    size_t m_uLength = 0;
};

// A secret converted to UTF-16 for one library call.
class WideSecret {
public:
    explicit WideSecret(const SecretText& text);
    ~WideSecret();
    WideSecret(const WideSecret&) = delete;
    WideSecret& operator=(const WideSecret&) = delete;

    // NUL-terminated; u"" for an empty text or one that does not convert.
    const char16_t* CStr() const { return m_pText ? m_pText : u""; }

private:
    char16_t* m_pText = nullptr;
    size_t m_uUnits = 0;  // the block's units, the terminator included
};
