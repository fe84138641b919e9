#pragma once
// Byte-stream XOR scrambler of the account link (the battle link builds the same tables).
// Scrambling and unscrambling are the same operation; each direction keeps its own position
// pair so the stream continues from message to message.
#include <cstddef>
#include <cstdint>
#include <span>

// Constants of the two table recurrences x(n+1) = x(n) * (m * x(n) + a) + b (mod 256). They are
// shared with the servers, so they are a setting whose default is what the servers expect.
struct ScramblerTableParams {
    uint8_t seed1 = 0x6B, m1 = 0x36, a1 = 0x9F, b1 = 0x2D;
    uint8_t seed2 = 0xC5, m2 = 0x5C, a2 = 0x85, b2 = 0xE9;
};

struct ScramblerPosition {
    uint32_t i = 0;  // index into table 1
    uint32_t j = 0;  // index into table 2, advanced each time i wraps
};

void BuildScramblerTable(uint8_t table[256], uint8_t seed, uint8_t m, uint8_t a, uint8_t b);

// XOR stream over data from pos; pos is advanced past the processed bytes.
void ScrambleStream(const uint8_t table1[256], const uint8_t table2[256], ScramblerPosition& pos,
                    std::span<uint8_t> data);

// XOR every little-endian 32-bit word of the table with k.
void XorTableWords(uint8_t table[256], uint32_t k);

class CEncryptClient {
public:
    explicit CEncryptClient(const ScramblerTableParams& params = ScramblerTableParams());
    virtual ~CEncryptClient() = default;

    virtual bool Init(uint32_t, uint32_t) { return true; }
    // For heap objects only.
    virtual void Release() { delete this; }
    virtual void EncryptSend(uint8_t* buffer, size_t length);
    virtual void DecryptRecv(uint8_t* buffer, size_t length);
    virtual int IsReady() { return 1; }
    virtual size_t GetOutputLength(size_t length) { return length; }
    virtual void SetParam(uint32_t) {}
    virtual void ChangeCode(uint32_t k);
    virtual int ResetIndices();

    const uint8_t* Table1() const { return m_aTable1; }
    const uint8_t* Table2() const { return m_aTable2; }
    const ScramblerPosition& SendPosition() const { return m_send; }
    const ScramblerPosition& RecvPosition() const { return m_recv; }

private:
    uint8_t m_aTable1[256];
    uint8_t m_aTable2[256];
    ScramblerPosition m_send;
    ScramblerPosition m_recv;
};
