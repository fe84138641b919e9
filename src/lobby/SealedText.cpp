/*
 * Keeps a text as a random pad and the text XOR-ed with it, two buffers of equal length that are
 * filled, copied and wiped together.
 */
#include "lobby/SealedText.h"

#include <algorithm>
#include <random>

#include "lobby/WipeMemory.h"

void SealedText::Clear()
{
    // Must precede clear(), which drops the size but does not erase the bytes.
    WipeMemory(m_masked.data(), m_masked.size());
    WipeMemory(m_pad.data(), m_pad.size());
    m_masked.clear();
    m_pad.clear();
}

void SealedText::Seal(std::string_view text)
{
    Clear();
    // Sized once, so no reallocation leaves a copy behind.
    m_masked.resize(text.size());
    m_pad.resize(text.size());
    std::random_device source;
    for (size_t n = 0; n < text.size(); ++n) {
        m_pad[n] = static_cast<uint8_t>(source());
        m_masked[n] = static_cast<uint8_t>(static_cast<uint8_t>(text[n]) ^ m_pad[n]);
    }
}

void SealedText::SealCopyOf(const SealedText& other)
{
    // Without this check, Clear would wipe the very buffers about to be copied.
    if (&other == this)
        return;
    Clear();
    m_masked = other.m_masked;
    m_pad = other.m_pad;
}

size_t SealedText::Reveal(std::span<char> out) const
{
    const size_t n = std::min(out.size(), m_masked.size());
    for (size_t k = 0; k < n; ++k)
        out[k] = static_cast<char>(m_masked[k] ^ m_pad[k]);
    return n;
}
