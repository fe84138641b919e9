#pragma once
// The replay-related state of the module: the game mode several parts test, the total time of
// the replay being watched, and the list of replay files (".rpy" under "Replays" in the current
// folder) told to the scripts one event per file. Only the files' headers are read. Main thread
// only.
#include <cstdint>
#include <deque>
#include <string>

// The first 144 bytes of a replay file, little-endian.
struct ReplayHeader {
    static constexpr size_t kSize = 144;
    std::string text1, text2, text3;
    int32_t int1 = 0, int2 = 0;
    std::string text4;
    int32_t int3 = 0, int4 = 0, int5 = 0, int6 = 0, int7 = 0;
    uint32_t totalTime = 0;
};

// Parses a header from the bytes read (fewer than kSize when the file is short): fields the
// bytes do not reach stay empty or 0, and a text field reads only inside its own 28 bytes.
ReplayHeader ParseReplayHeader(const uint8_t* bytes, size_t length);

// One recorded entry of a replay; its first value is its time. No recorder stands in the module
// yet, so the queue stays empty.
struct ReplayEntry {
    uint32_t m_uTime = 0;
};

class CReplayMgr {
public:
    virtual ~CReplayMgr() = default;
    virtual void Unused() {}

    // Called by the script global "GetGameVideoInfo". Fires (1, 10020, -1) for every replay file
    // in name order, or (1, 10018, -1) with a message when there is no folder or no file.
    void ListReplays();

    int m_nGameMode = 1;
    uint32_t m_nReplayTotalTime = 0;
    std::deque<ReplayEntry> m_dequeRecorded;  // oldest first
};

CReplayMgr* GetReplayMgr();
void DestroyReplayMgr();
