#include "zeph_sound.h"

#include <algorithm>

#include "zeph_model_file.h"
#include "zeph_system.h"

namespace zeph {

namespace {
// Living sounds in creation order; they add and remove themselves, so the list never holds a
// dead sound whether or not a listener exists.
std::vector<CSound*>& LiveSounds()
{
    static std::vector<CSound*> sounds;
    return sounds;
}

ref_ptr<CSoundListener>& ListenerSlot()
{
    static ref_ptr<CSoundListener> listener;
    return listener;
}
}  // namespace

CSound::CSound(const std::string& file, bool is3D, bool stream) : m_strFile(file), m_b3D(is3D), m_bStream(stream)
{
    LiveSounds().push_back(this);
}

CSound::~CSound()
{
    std::vector<CSound*>& sounds = LiveSounds();
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

void CSound::SetVolume(float volume)
{
    // A NaN volume is silence, not an undefined level.
    m_fVolume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

void CSound::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    m_fMinDistance = minDistance > 0.0f ? minDistance : 0.0f;
    m_fMaxDistance = maxDistance > m_fMinDistance ? maxDistance : m_fMinDistance;
}

void CSound::Play()
{
    m_bPlaying = true;
    SoundPlay play;
    play.file = m_strFile;
    if (const Any* type = GetUserData("SoundType"); type && type->isInt()) {
        play.hasSoundType = true;
        play.soundType = type->getInt();
    }
    play.volume = m_fVolume;
    play.loop = m_bLoop;
    play.is3D = m_b3D;
    GetPlayedSounds().Add(std::move(play));
}

ref_ptr<CSound> CreateSound(const char* file, bool is3D, bool stream)
{
    if (!file || !*file) return nullptr;
    if (!ReadEngineFile(file)) return nullptr;
    return ref_ptr<CSound>(new CSound(file, is3D, stream));
}

int CSoundListener::GetSoundAmount() const { return static_cast<int>(LiveSounds().size()); }

CSound* CSoundListener::GetSound(int index) const
{
    const std::vector<CSound*>& sounds = LiveSounds();
    return index >= 0 && index < static_cast<int>(sounds.size()) ? sounds[static_cast<size_t>(index)] : nullptr;
}

CSoundListener* GetSoundListener()
{
    if (!GetSystem()) return nullptr;
    ref_ptr<CSoundListener>& slot = ListenerSlot();
    if (!slot) slot = new CSoundListener();
    return slot.get();
}

void ReleaseSoundListener()
{
    ref_ptr<CSoundListener>& slot = ListenerSlot();
    if (slot && slot->GetParent()) slot->GetParent()->RemoveChild(slot.get());
    slot = nullptr;
}

RecentRecords<SoundPlay>& GetPlayedSounds()
{
    static RecentRecords<SoundPlay> plays;
    return plays;
}

}  // namespace zeph
