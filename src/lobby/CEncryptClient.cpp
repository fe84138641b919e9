#include "lobby/CEncryptClient.h"

void BuildScramblerTable(uint8_t table[256], uint8_t seed, uint8_t m, uint8_t a, uint8_t b)
{
    uint8_t x = seed;
    for (int n = 0; n < 256; ++n) {
        table[n] = x;
        x = static_cast<uint8_t>(x * static_cast<uint8_t>(m * x + a) + b);
    }
}

void ScrambleStream(const uint8_t table1[256], const uint8_t table2[256], ScramblerPosition& pos,
                    std::span<uint8_t> data)
{
    // Positions arrive from outside the loop; keep them in range so a table is never overrun.
    uint32_t i = pos.i & 0xFF, j = pos.j & 0xFF;
    for (uint8_t& byte : data) {
        byte = static_cast<uint8_t>(byte ^ table1[i] ^ table2[j]);
        if (++i == 256) {
            i = 0;
            j = (j + 1) & 0xFF;
        }
    }
    pos.i = i;
    pos.j = j;
}

void XorTableWords(uint8_t table[256], uint32_t k)
{
    for (int w = 0; w < 64; ++w)
        for (int n = 0; n < 4; ++n)
            table[4 * w + n] ^= static_cast<uint8_t>(k >> (8 * n));
}

CEncryptClient::CEncryptClient(const ScramblerTableParams& params)
{
    BuildScramblerTable(m_aTable1, params.seed1, params.m1, params.a1, params.b1);
    BuildScramblerTable(m_aTable2, params.seed2, params.m2, params.a2, params.b2);
}

void CEncryptClient::EncryptSend(uint8_t* buffer, size_t length)
{
    if (buffer)
        ScrambleStream(m_aTable1, m_aTable2, m_send, std::span<uint8_t>(buffer, length));
}

void CEncryptClient::DecryptRecv(uint8_t* buffer, size_t length)
{
    if (buffer)
        ScrambleStream(m_aTable1, m_aTable2, m_recv, std::span<uint8_t>(buffer, length));
}

void CEncryptClient::ChangeCode(uint32_t k)
{
    XorTableWords(m_aTable1, k);
    XorTableWords(m_aTable2, k * k);
}

int CEncryptClient::ResetIndices()
{
    m_send = ScramblerPosition();
    m_recv = ScramblerPosition();
    return 0;
}
