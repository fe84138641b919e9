// Script globals of the sounds: background and object sounds marked with the script's sound
// type, and the volume of every sound of one type. None tests its arguments; what is not given
// reads as the reading defaults.
#include <string>

#include "Ludrack/ScriptFunc/ScriptRegistry.h"
#include "core/Log.h"
#include "script/ScriptBinding.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "zeph_camera.h"
#include "zeph_sound.h"


namespace {

// The user value every sound made here carries, which SoundMgrSetAllVolumn selects by.

// CreateBackgroundSound(file, loop [, stream], soundType) → a "CSound", or nothing. The third
// value is the stream flag only when more than two are given; it is true otherwise.
static int CreateBackgroundSound(lua_State* L)
{
    ScriptArgs args(L);
    const std::string file = args.ReadString(1);
    if (file.empty()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "CreateBackgroundSound_L file == NULL");
        return 0;
    }
    const bool loop = args.ReadBoolean(2, false);
    const bool stream = args.Count() > 2 ? args.ReadBoolean(3, false) : true;
    const int32_t soundType = ScriptToInt32(args.ReadNumber(4));
    ref_ptr<zeph::CSound> sound = zeph::CreateSound(file.c_str(), false, stream);
    if (!sound) return 0;
    sound->SetUserData(kSoundTypeKey, zeph::Any(soundType));
    sound->SetLoop(loop);
    ScriptResults out(L);
    out.Object(sound.get(), "CSound");
    return out.Count();
}

// CreateObjectSound(file, loop, maxDistance, soundType) → a 3D "CSound" heard up to maxDistance,
// or nothing.
static int CreateObjectSound(lua_State* L)
{
    ScriptArgs args(L);
    const std::string file = args.ReadString(1);
    if (file.empty()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "CreateObjectSound_L %s file == NULL", file.c_str());
        return 0;
    }
    const bool loop = args.ReadBoolean(2, false);
    const float maxDistance = ScriptToFloat(args.ReadNumber(3));
    const int32_t soundType = ScriptToInt32(args.ReadNumber(4));
    ref_ptr<zeph::CSound> sound = ::CreateObjectSound(file.c_str(), maxDistance, loop, soundType);
    if (!sound) return 0;
    ScriptResults out(L);
    out.Object(sound.get(), "CSound");
    return out.Count();
}

// SoundMgrSetAllVolumn(soundType, volume): the volume of every living sound of that type; sounds
// without an integer type are left alone.
static int SoundMgrSetAllVolumn(lua_State* L)
{
    ScriptArgs args(L);
    if (!args.Exactly(2)) return 0;
    const int32_t soundType = ScriptToInt32(args.ReadNumber(1));
    const float volume = ScriptToFloat(args.ReadNumber(2));
    zeph::CSoundListener* listener = zeph::GetSoundListener();
    if (!listener) return 0;
    for (int index = 0; index < listener->GetSoundAmount(); ++index) {
        zeph::CSound* sound = listener->GetSound(index);
        const zeph::Any* type = sound ? sound->GetUserData(kSoundTypeKey) : nullptr;
        if (type && type->isInt() && type->getInt() == soundType) sound->SetVolume(volume);
    }
    return 0;
}

// SetSoundListenerPos(distance): the listener becomes a child of camera 0's eye node, that far
// along the view, so that it moves with the camera.
static int SetSoundListenerPos(lua_State* L)
{
    ScriptArgs args(L);
    float distance = 0.0f;
    if (!args.Float(distance)) return 0;
    zeph::CCamera* camera = zeph::GetCamera(0);
    zeph::CNode* at = camera ? camera->GetAtNode() : nullptr;
    zeph::CNode* eye = camera ? camera->GetEyeNode() : nullptr;
    zeph::CSoundListener* listener = zeph::GetSoundListener();
    if (!at || !eye || !listener) return 0;
    zeph::Vector3 view = at->GetPos() - eye->GetPos();
    const float length = view.length();
    // Coinciding nodes give no direction: the listener sits at the eye.
    view = length > 0.0f ? view * (1.0f / length) : zeph::Vector3(0, 0, 0);
    listener->SetPos(view * distance);
    eye->AddChild(listener);
    return 0;
}

// SetSimpleSkillVolume(volume): the volume of the simple units' skill sounds.
static int SetSimpleSkillVolume(lua_State* L)
{
    ScriptArgs args(L);
    float volume = 0.0f;
    if (!args.Float(volume)) return 0;
    CSimpleSkillMgr::GetInstance()->SetSoundVolume(volume);
    return 0;
}

// SetSimpleSkillSoundOpen(n): those sounds on exactly when n truncates to non-zero.
static int SetSimpleSkillSoundOpen(lua_State* L)
{
    ScriptArgs args(L);
    bool open = false;
    if (!args.Flag(open)) return 0;
    CSimpleSkillMgr::GetInstance()->SetSoundOpen(open);
    return 0;
}

const ScriptFuncEntry kEntries[] = {
    SCRIPT_ENTRY(CreateBackgroundSound),
    SCRIPT_ENTRY(CreateObjectSound),
    SCRIPT_ENTRY(SoundMgrSetAllVolumn),
    SCRIPT_ENTRY(SetSoundListenerPos),
    SCRIPT_ENTRY(SetSimpleSkillVolume),
    SCRIPT_ENTRY(SetSimpleSkillSoundOpen),
};

}  // namespace

ScriptFuncTable ScriptFuncSoundEntries() { return kEntries; }
