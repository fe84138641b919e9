#pragma once
// The skill presentation's own generator (which of a step's sounds plays). Nothing outside the
// module has to draw the same sequence, so it is kept apart from the generator whose sequence the
// account server relies on. A plain linear congruential step: a fixed seed gives a known draw.
#include <cstdint>

class CSkillRandom {
public:
    explicit CSkillRandom(uint32_t seed) : m_uState(seed) {}
    // Next value in 0 .. 32767.
    int Next()
    {
        m_uState = m_uState * 214013u + 2531011u;
        return static_cast<int>((m_uState >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_uState;
};
