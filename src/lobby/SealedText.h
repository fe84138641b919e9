#pragma once
// A secret the login must keep for later records (every connection asks for a fresh one, and a
// reconnect runs again on the stored set-up) without holding it in memory in clear: the bytes
// are kept XOR-ed with a random pad of their own, and every buffer they pass through is wiped.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class SealedText {
public:
    SealedText() = default;
    ~SealedText() { Clear(); }
    SealedText(const SealedText&) = delete;
    SealedText& operator=(const SealedText&) = delete;

    // Replaces the held text; the old one is wiped first.
    void Seal(std::string_view text);
    void Clear();
    // Replaces the held text with other's, copied sealed: the clear text never appears.
    void SealCopyOf(const SealedText& other);
    size_t Size() const { return m_masked.size(); }

    // Writes the clear text into out, cut to its size, and returns the bytes written. The
    // caller wipes out once it is done with it.
    size_t Reveal(std::span<char> out) const;

private:
    std::vector<uint8_t> m_masked;
    std::vector<uint8_t> m_pad;
};
