#include "zeph_sound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zeph_model_file.h"
#include "zeph_system.h"

namespace zeph {

namespace {
// Living sounds in creation order; they add and remove themselves, so the list never holds a
// dead sound whether or not a listener exists. Never destroyed: a sound held by a static object
// may go after every static of this file.
std::vector<CSound*>& LiveSounds()
{
    static auto* sounds = new std::vector<CSound*>();
    return *sounds;
}

ref_ptr<CSoundListener>& ListenerSlot()
{
    static ref_ptr<CSoundListener> listener;
    return listener;
}

// The play length of a RIFF wave: its data size over its byte rate; the default for anything
// else, or for a header that does not hold together.
unsigned WaveLengthMs(FileMemStream& bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.Data());
    const size_t size = static_cast<size_t>(bytes.Size());
    auto u32 = [p](size_t at) { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24; };
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return CSound::kDefaultLengthMs;
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t chunk = u32(at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 12 <= size) byteRate = u32(at + 8 + 8);
        if (std::memcmp(p + at, "data", 4) == 0) {
            if (byteRate == 0) break;
            const uint64_t ms = uint64_t(chunk) * 1000u / byteRate;
            return ms > 0 && ms < 3600000u ? static_cast<unsigned>(ms) : CSound::kDefaultLengthMs;
        }
        if (chunk > size - at - 8) break;
        at += 8 + chunk + (chunk & 1u);
    }
    return CSound::kDefaultLengthMs;
}
}  // namespace

CSound::CSound(const std::string& file, bool is3D, bool stream, unsigned lengthMs)
    : m_strFile(file), m_b3D(is3D), m_bStream(stream), m_nLengthMs(lengthMs)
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

void CSound::Process(unsigned int elapsedMs)
{
    CNode::Process(elapsedMs);
    if (!m_bPlaying) return;
    m_nPlayedMs += elapsedMs;
    if (m_nPlayedMs < m_nLengthMs) return;
    if (m_bLoop) {
        m_nPlayedMs %= m_nLengthMs;
        return;
    }
    m_bPlaying = false;
    if (CNode* parent = GetParent()) parent->RemoveChild(this);
}

void CSound::Play()
{
    m_bPlaying = true;
    m_nPlayedMs = 0;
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
    const ref_ptr<FileMemStream> bytes = ReadEngineFile(file);
    if (!bytes) return nullptr;
    return ref_ptr<CSound>(new CSound(file, is3D, stream, WaveLengthMs(*bytes)));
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
