/*
 * Runs each direction through its own scrambler state, so sending never moves the receive
 * position. Code changes and index resets are applied to both states together.
 */
#include "lobby/CEncryptClient.h"

#include <span>

CEncryptClient::CEncryptClient(const ScramblerRecipe& recipe)
    : m_send(MakeScramblerState(recipe)), m_recv(MakeScramblerState(recipe))
{
}

void CEncryptClient::EncryptSend(uint8_t* buffer, size_t length)
{
    // A null buffer leaves the send position where it was.
    if (buffer)
        ScrambleBuffer(m_send, std::span<uint8_t>(buffer, length));
}

void CEncryptClient::DecryptRecv(uint8_t* buffer, size_t length)
{
    if (buffer)
        ScrambleBuffer(m_recv, std::span<uint8_t>(buffer, length));
}

void CEncryptClient::ChangeCode(uint32_t k)
{
    RekeyScramblerTables(m_send, k);
    RekeyScramblerTables(m_recv, k);
}

int CEncryptClient::ResetIndices()
{
    ResetScramblerIndices(m_send);
    ResetScramblerIndices(m_recv);
    return 0;
}
