#pragma once
// Sounds: scene nodes that play a sound file. Nothing is audible in this layer: each play is
// written into a record (file, "SoundType", volume, loop) that tests read back. A 3D sound
// follows its parent in the scene; the listener hears it between its minimum and maximum
// distance. Every living sound is listed by the sound listener, in creation order.
// A play lasts the file's length (from a wave file's header; a layer default for other files)
// and sounds only while the sound is in the scene (CSystem::Process walks the scene). A sound
// that does not loop stops at the end of its play and leaves its parent, as an effect does, so
// that units which sound at every attack do not gather finished sounds.
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "zeph_node.h"
#include "zeph_records.h"

namespace zeph {

// The class type of sound nodes (not one of the drawn kinds).
constexpr int NODE_CLASS_SOUND = 8;

class CSound : public CNode {
public:
    // The length of a play of a file whose header gives none.
    static constexpr unsigned kDefaultLengthMs = 1000;

    CSound(const std::string& file, bool is3D, bool stream, unsigned lengthMs = kDefaultLengthMs);

    int GetClassType() const override { return NODE_CLASS_SOUND; }

    const std::string& GetFile() const { return m_strFile; }
    bool Is3D() const { return m_b3D; }
    bool IsStream() const { return m_bStream; }

    void SetLoop(bool loop) { m_bLoop = loop; }
    bool GetLoop() const { return m_bLoop; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float GetVolume() const { return m_fVolume; }
    // A negative distance counts as 0; a maximum below the minimum is raised to it.
    void Set3DMinMaxDistance(float minDistance, float maxDistance);
    float Get3DMinDistance() const { return m_fMinDistance; }
    float Get3DMaxDistance() const { return m_fMaxDistance; }

    // Starts the sound (again from its start when it plays) and records the play.
    void Play();
    void Stop() { m_bPlaying = false; }
    bool IsPlaying() const { return m_bPlaying; }
    unsigned GetLength() const { return m_nLengthMs; }

    void Process(unsigned int elapsedMs) override;

protected:
    ~CSound() override;

private:
    std::string m_strFile;
    bool m_b3D;
    bool m_bStream;
    bool m_bLoop = false;
    float m_fVolume = 1.0f;
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 10000.0f;
    bool m_bPlaying = false;
    unsigned m_nLengthMs;
    unsigned m_nPlayedMs = 0;
    LiveMark m_LiveMark{LIVE_SOUND};
};

// A sound of the engine data file (named as in zeph_model_file.h); null when the file is
// missing or its name is refused. is3D: the sound has a place in the scene; stream: it is read
// while it plays instead of at once.
ref_ptr<CSound> CreateSound(const char* file, bool is3D, bool stream);

// The ear of the scene: a node (it may be hung below the camera) that lists the living sounds.
class CSoundListener : public CNode {
public:
    int GetSoundAmount() const;
    // Null out of range.
    CSound* GetSound(int index) const;
};
// The listener while the system runs (between system_init and system_uninit), else null.
CSoundListener* GetSoundListener();
// Drops the listener; system_uninit calls it.
void ReleaseSoundListener();

// One play, as recorded.
struct SoundPlay {
    std::string file;
    bool hasSoundType = false;  // the sound held an integer "SoundType" user value
    int soundType = 0;
    float volume = 1.0f;
    bool loop = false;
    bool is3D = false;
};
RecentRecords<SoundPlay>& GetPlayedSounds();

}  // namespace zeph
