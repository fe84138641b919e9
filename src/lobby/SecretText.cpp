#include "lobby/SecretText.h"

#include <cstring>
#include <span>

#include "core/TextUtil.h"
#include "lobby/WipeMemory.h"

void SecretText::Adopt(char* block, size_t length)
{
    Clear();
    m_pText = block;
    m_uLength = length;
}

void SecretText::Assign(std::string_view text)
{
    // The new block is filled before the old one goes, so text may view the old one.
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    Adopt(block, text.size());
}

void SecretText::AssignWide(const char16_t* text)
{
    const std::u16string_view wide = text ? std::u16string_view(text) : std::u16string_view();
    const size_t bytes = WideToAnsiLength(wide);
    if (bytes == 0) {
        Clear();
        return;
    }
    char* block = new char[bytes + 1];
    const size_t written = WideToAnsiInto(wide, std::span<char>(block, bytes + 1));
    // A text cut at a NUL leaves converted bytes past the terminator; Clear wipes only the text
    // and its terminator, so they go now.
    WipeMemory(block + written, bytes + 1 - written);
    Adopt(block, written);
}

void SecretText::Clear()
{
    if (m_pText) {
        WipeMemory(m_pText, m_uLength + 1);
        delete[] m_pText;
    }
    m_pText = nullptr;
    m_uLength = 0;
}

WideSecret::WideSecret(const SecretText& text)
{
    const size_t units = AnsiToWideLength(text.View());
    if (units == 0) return;
    m_uUnits = units + 1;
    m_pText = new char16_t[m_uUnits];
    AnsiToWideInto(text.View(), std::span<char16_t>(m_pText, m_uUnits));
}

WideSecret::~WideSecret()
{
    if (!m_pText) return;
    WipeMemory(m_pText, m_uUnits * sizeof(char16_t));
    delete[] m_pText;
}
