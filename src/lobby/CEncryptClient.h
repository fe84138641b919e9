#pragma once
// Byte-stream scrambler of the account link. The keystream is the battle link's (one
// implementation serves both links); this object holds the account link's own two directions.
// Scrambling and unscrambling are the same operation; each direction keeps its position so the
// stream continues from message to message.
#include <cstddef>
#include <cstdint>

#include "network/LinkScrambler.h"

class CEncryptClient {
public:
    // The table constants are shared with the account server, so they are a setting whose
    // default is what the servers expect.
    explicit CEncryptClient(const ScramblerRecipe& recipe = kDefaultScramblerRecipe);
    virtual ~CEncryptClient() = default;

    virtual bool Init(uint32_t, uint32_t) { return true; }
    // For heap objects only.
    virtual void Release() { delete this; }
    virtual void EncryptSend(uint8_t* buffer, size_t length);
    virtual void DecryptRecv(uint8_t* buffer, size_t length);
    virtual int IsReady() { return 1; }
    virtual size_t GetOutputLength(size_t length) { return length; }
    virtual void SetParam(uint32_t) {}
    // Mixes k into the tables of both directions (table 1 with k, table 2 with k * k).
    virtual void ChangeCode(uint32_t k);
    virtual int ResetIndices();

    // The send direction's position pair: the login takes a request not sent whole back to
    // where it began.
    struct Position {
        int i = 0;
        int j = 0;
    };
    Position SendPosition() const { return {m_send.i, m_send.j}; }
    void RewindSend(Position mark)
    {
        m_send.i = mark.i;
        m_send.j = mark.j;
    }

    // Both directions start from the same tables and are re-keyed together, so their tables
    // stay equal; the send direction's are the ones shown.
    const uint8_t* Table1() const { return m_send.table1; }
    const uint8_t* Table2() const { return m_send.table2; }
    const ScramblerState& SendState() const { return m_send; }
    const ScramblerState& RecvState() const { return m_recv; }

private:
    ScramblerState m_send;
    ScramblerState m_recv;
};
