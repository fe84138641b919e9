#pragma once
// The game-data object: prepares the game's data before the game starts and holds the
// data-ready flag that gates the per-frame work after the engine render. Main thread only.

class CGameData {
public:
    CGameData() = default;
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // Loose-files mode: ready at once. Pack mode: copies the members that "config.ini" of the
    // pack "data/gamedata" lists to disk, becomes ready only when that file exists, and asks the
    // engine for the six sound packs.
    void initGameData();

    bool IsDataReady() const { return m_bDataReady; }

private:
    // One "config.ini" section: copies member to the work folder unless it must be kept.
    void CopyMember(const char* member, bool replace);

    bool m_bDataReady = false;
};

// The one game-data object, created on first use.
CGameData* GetGameData();
// Engine shutdown: deletes it; the next GetGameData makes a fresh one.
void DestroyGameData();
