#pragma once
// The module's own presentation of simple units' skills (creeps, towers): when an action or a
// damage message of such a unit comes due, the step of the skill table plays actions, sounds,
// effects and projectiles on the caster and its targets, writes the targets' life, reveals the
// caster to the local camp, and shows one damage number above the local player's own units.
// Delayed continuations wait in a list the main tick runs. Main thread only.
#include <cstdint>
#include <vector>

#include "types/Referenced.h"
#include "Ludrack/skills/SkillRandom.h"
#include "units/Player.h"
#include "units/SimpleSkillTable.h"
#include "zeph_sound.h"

class MsgDamage;
class MsgMasterAction;

struct SimpleSkillPendingStep {
    uint32_t start = 0;  // timeGetTime when scheduled
    uint32_t delay = 0;  // ms
    ref_ptr<CPlayer> caster;
    ref_ptr<CPlayer> target;  // may be null: such a step is dropped unplayed
    std::vector<SimpleSkillItem> items;
};

class CSimpleSkillMgr {
public:
    // The step of a skill's damage message, and the mark step whose effects sit at "v_mark".
    static constexpr int32_t kDamageStep = 200;
    static constexpr int32_t kMarkStep = 500;

    static CSimpleSkillMgr* GetInstance();
    static bool Exists();
    // Shutdown: the table and the pending steps go with their unit references.
    static void DestroyInstance();

    bool LoadSimpleSkillIni();
    bool PlaySimpleSkillAction(const MsgMasterAction& message);
    bool PlaySimpleSkillDamage(const MsgDamage& message);
    void UpdateSimpleSkillDelays();
    void RunSimpleSkillItems(CPlayer* caster, CPlayer* target, const std::vector<SimpleSkillItem>& items);

    const SimpleSkillTable& GetTable() const { return m_mapSkills; }
    const std::vector<SimpleSkillPendingStep>& GetPendingSteps() const { return m_vPending; }

    // Script settings.
    void SetSoundVolume(float volume) { m_fSoundVolume = volume; }
    float GetSoundVolume() const { return m_fSoundVolume; }
    void SetSoundOpen(bool open) { m_bSoundOpen = open; }
    bool IsSoundOpen() const { return m_bSoundOpen; }

    // The sound choice draws from this generator; tests seed it to know the draw.
    void SeedRandom(uint32_t seed) { m_Random = CSkillRandom(seed); }

private:
    CSimpleSkillMgr();

    const SimpleSkillStep* FindStep(uint32_t skill, int32_t step) const;
    // Which caster list is played: an action message's, a delayed continuation's or a damage
    // message's. They differ in turning, in the effect choice and in what a damage step plays.
    enum class CasterList { Action, Delayed, Damage };
    // target: the first target when found, else null; hasTargets: the message named any.
    void PlayCasterItems(CPlayer* caster, CPlayer* target, bool hasTargets, const std::vector<SimpleSkillItem>& items,
                         CasterList list);
    void Schedule(CPlayer* caster, CPlayer* target, uint32_t delay, const std::vector<SimpleSkillItem>& items,
                  size_t first);
    void PlayAction(CPlayer* unit, const SimpleSkillItem& item) const;
    void PlaySound(CPlayer* unit, const SimpleSkillItem& item);
    void PlayProjectile(CPlayer* caster, CPlayer* target, const SimpleSkillItem& item) const;
    void PlayTargetEffect(CPlayer* target, const SimpleSkillItem& item, bool markStep) const;
    void PlayTargetItem(CPlayer* target, const SimpleSkillItem& item, bool markStep);

    SimpleSkillTable m_mapSkills;
    std::vector<SimpleSkillPendingStep> m_vPending;
    float m_fSoundVolume = 0.6f;
    bool m_bSoundOpen = true;
    CSkillRandom m_Random;
};

// The user value that tells a sound's type ("SoundType"); the simple skills' sounds are type 3.
inline constexpr char kSoundTypeKey[] = "SoundType";
inline constexpr int kObjectSoundType = 3;

// A 3D sound of the type, looping or not, heard up to maxDistance; null (and a log line for a
// missing name) when there is no such sound.
ref_ptr<zeph::CSound> CreateObjectSound(const char* file, float maxDistance, bool loop = false,
                                        int soundType = kObjectSoundType);
