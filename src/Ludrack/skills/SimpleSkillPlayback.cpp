// Playing the steps of the simple-skill table on units.
#include <algorithm>
#include <cstdio>

#include "Ludrack/world/GameObj.h"
#include "units/UnitRelations.h"
#include "fog/WarfogQuery.h"
#include "MsgGeneration.pb.h"
#include "core/Log.h"
#include "fog/EffectCB.h"
#include "units/EffectConfig.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/LocalHero.h"
#include "units/MoveMotionCB.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "Ludrack/skills/SimpleSkillMgr.h"
#include "units/UnitInfoKeys.h"
#include "zeph_effect.h"
#include "zeph_motion.h"
#include "zeph_scene.h"
#include "zeph_sound.h"

namespace {

constexpr float kEffectScale = 100.0f;
constexpr int kDamageNumberKind = 2;
// TurnToward and the projectiles both count turns from this axis, so changing it turns casters and
// missiles alike.
const zeph::Vector3 kModelForward(0, -1, 0);

int CampOf(const CPlayer* unit) { return unit->GetInfoInt(kCampKey); }

// Messages carry 32-bit ids, widened here for the lookup. A null result is normal, since a message
// may name a unit this client does not have.
ref_ptr<CPlayer> FindUnit(uint32_t id) { return CPlayerMgr::GetInstance()->GetPlayerById(static_cast<uint64_t>(id)); }

// The reveal rule: a caster whose target belongs to the local hero's camp is shown to that camp.
void Reveal(CPlayer* caster, const CPlayer* target)
{
    const ref_ptr<CPlayer> hero = GetHeroPlayer();
    // The key is only ever set to 1 here: a later target of another camp does not take an earlier
    // reveal back.
    if (hero && target && CampOf(target) == CampOf(hero.get())) caster->SetInfo(kRevealedKey, 1);
}

// Names[0] or names[1] by the choice; a missing name makes no effect.
const String* ChooseName(const SimpleSkillItem& item, bool first)
{
    const size_t index = first ? 0 : 1;
    return index < item.names.size() ? &item.names[index] : nullptr;
}

// A table effect of an effect item: grown to the units' scale and drawn by the fog rule.
ref_ptr<zeph::CEffect> MakeItemEffect(const String* name)
{
    ref_ptr<zeph::CEffect> effect = name ? CreateEffectByName(name->c_str()) : nullptr;
    if (!effect) return nullptr;
    // Multiplies the scale the effect came with, so one made at 0.5 ends at 50 and the table's
    // size differences survive.
    effect->SetScale(effect->GetScale() * kEffectScale);
    effect->SetCallBack(GetEffectCB());
    return effect;
}

void TurnToward(CPlayer* caster, const CPlayer* target)
{
    const zeph::Vector3 from = caster->GetWorldPos();
    const zeph::Vector3 to = target->GetWorldPos();
    // The height difference is left out, so the caster turns on the ground plane and does not tilt
    // toward a target standing higher.
    caster->SetRotate(kModelForward.getRotationTo(zeph::Vector3(to.x - from.x, to.y - from.y, 0)));
}

zeph::CNode* SocketOr(CPlayer* unit, const char* socket)
{
    // The unit itself stands in for a missing socket, so callers can use the result without a null
    // check.
    zeph::CNode* node = unit->getSocketNode(socket);
    return node ? node : unit;
}

}  // namespace

ref_ptr<zeph::CSound> CreateObjectSound(const char* file, float maxDistance, bool loop, int soundType)
{
    if (!file || !*file) {
        LogPrintf(LOG_MAIN, LOG_ERR, "CreateObjectSound %s file == NULL", file ? file : "");
        return nullptr;
    }
    ref_ptr<zeph::CSound> sound = zeph::CreateSound(file, true, false);
    if (!sound) return nullptr;
    sound->SetLoop(loop);
    sound->SetUserData(kSoundTypeKey, zeph::Any(soundType));
    sound->Set3DMinMaxDistance(0, maxDistance);
    return sound;
}

void CSimpleSkillMgr::PlayAction(CPlayer* unit, const SimpleSkillItem& item) const
{
    if (item.numbers.empty()) return;
    const int action = item.numbers[0];
    const ActionQueueItem idle{kIdleAction, 0, -1.0f, 1.0f};
    // Any other action is queued with idle behind it, so the unit comes back to rest; idle itself
    // is queued alone.
    if (action == kIdleAction)
        unit->DoAction({idle});
    else
        unit->DoAction({{action, 1, -1.0f, 1.0f}, idle});
    if (CGameObj::Exists()) CGameObj::Instance()->DelMoveTarget(unit->GetID());
}

void CSimpleSkillMgr::PlaySound(CPlayer* unit, const SimpleSkillItem& item)
{
    if (!m_bSoundOpen || item.names.empty()) return;
    // The names were checked for emptiness above, since a remainder by 0 is undefined. A draw of 7
    // among 3 names takes index 1. With the sound off no number is drawn, which matters to a test
    // that counts on a seeded sequence.
    const size_t index = static_cast<size_t>(m_Random.Next()) % item.names.size();
    const float maxDistance = item.numbers.empty() ? 0.0f : static_cast<float>(item.numbers[0]);
    ref_ptr<zeph::CSound> sound = CreateObjectSound(item.names[index].c_str(), maxDistance);
    if (!sound) return;
    sound->SetVolume(m_fSoundVolume);
    sound->Play();
    unit->AddChild(sound.get());
}

void CSimpleSkillMgr::PlayProjectile(CPlayer* caster, CPlayer* target, const SimpleSkillItem& item) const
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    zeph::CNode* root = scene ? scene->GetRootNode() : nullptr;
    // Three names are needed because names[2] is the caster's start socket, beside the two effects
    // to choose from; numbers[0] is the speed.
    if (!root || item.names.size() < 3 || item.numbers.empty()) return;
    const int camp = CampOf(caster);
    const String* name = ChooseName(item, camp == 0);
    ref_ptr<zeph::CEffect> effect = name ? CreateEffectByName(name->c_str()) : nullptr;
    if (!effect) return;
    zeph::CNode* start = SocketOr(caster, item.names[2].c_str());
    ref_ptr<zeph::TrackMotion> motion = zeph::CreateTrackMotion(SocketOr(target, "v_hit"));
    motion->setSpeed(static_cast<float>(item.numbers[0]));
    motion->setForwardAxis(kModelForward);
    // The effect hangs on the scene root, not on the caster, so it needs the socket's world
    // position and does not follow the caster afterwards.
    effect->SetPos(start->GetWorldPos());
    effect->SetUserData("target", zeph::Any(target->GetID()));
    effect->SetUserData("camp", zeph::Any(camp));
    effect->SetCallBack(GetEffectCB());
    root->AddChild(effect.get());
    motion->setMovingNode(effect.get());
    motion->setOption(zeph::TrackMotion::TRACK_OPTION_FACE | zeph::TrackMotion::TRACK_OPTION_END_ON_ARRIVAL);
    zeph::GetMotionMgr()->addMotion(motion.get());
    motion->setCallback(GetMoveMotionCB());
}

void CSimpleSkillMgr::PlayTargetEffect(CPlayer* target, const SimpleSkillItem& item, bool markStep) const
{
    if (item.names.empty()) return;
    // The target's own camp decides here, not its relation to the caster: camp 0 gets names[0],
    // others names[1].
    ref_ptr<zeph::CEffect> effect = MakeItemEffect(ChooseName(item, CampOf(target) == 0));
    if (!effect) return;
    SocketOr(target, markStep ? "v_mark" : "v_hit")->AddChild(effect.get());
    // A mark stays upright whichever way the unit turns.
    if (markStep) effect->SetInheritRotate(false);
}

void CSimpleSkillMgr::PlayTargetItem(CPlayer* target, const SimpleSkillItem& item, bool markStep)
{
    // Projectile and delay items fall to the default, so a target list has no waits and plays
    // through at once.
    switch (item.type) {
    case SIMPLE_ITEM_ACTION: PlayAction(target, item); break;
    case SIMPLE_ITEM_SOUND: PlaySound(target, item); break;
    case SIMPLE_ITEM_EFFECT: PlayTargetEffect(target, item, markStep); break;
    default: break;
    }
}

// Plays the items in order up to the first delay that counts, then leaves the rest to the pending
// list. For an action, a delay of 500 and a sound, the action plays now and the sound 500 ms later
// or more, as a Delayed list.
void CSimpleSkillMgr::PlayCasterItems(CPlayer* caster, CPlayer* target, bool hasTargets,
                                      const std::vector<SimpleSkillItem>& items, CasterList list)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const SimpleSkillItem& item = items[i];
        // Done before the type is looked at, so a delay item reveals the caster too, and the
        // continuation does so again when it runs.
        if (target) Reveal(caster, target);
        switch (item.type) {
        case SIMPLE_ITEM_ACTION:
            PlayAction(caster, item);
            // A damage list leaves the caster's facing alone; the other two turn it once the
            // target is known.
            if (target && list != CasterList::Damage) TurnToward(caster, target);
            break;
        case SIMPLE_ITEM_SOUND:
            PlaySound(caster, item);
            break;
        case SIMPLE_ITEM_EFFECT: {
            if (item.names.empty()) break;
            // An action message tells friend from foe by the target; the other lists by the
            // caster's own camp.
            bool first = CampOf(caster) == 0;
            // For a caster and a target both of camp 1, an action list takes names[0], while a
            // delayed list takes names[1]. Without a target an action list has nothing to compare
            // and shows no effect.
            if (list == CasterList::Action) {
                if (!target) break;
                first = CampOf(caster) == CampOf(target);
            }
            if (ref_ptr<zeph::CEffect> effect = MakeItemEffect(ChooseName(item, first))) caster->AddChild(effect.get());
            break;
        }
        case SIMPLE_ITEM_PROJECTILE:
            if (list != CasterList::Damage && target && !item.names.empty()) PlayProjectile(caster, target, item);
            break;
        case SIMPLE_ITEM_DELAY:
            // This break skips the wait and not the items after it: they play at once.
            if (list == CasterList::Damage || item.numbers.empty()) break;
            // A message without targets schedules a step that will be dropped unplayed; one
            // whose first target is gone goes on without waiting.
            if (hasTargets && !target) break;
            // A negative delay would wait some 49 days holding its units: it counts as none.
            Schedule(caster, target, static_cast<uint32_t>(std::max(item.numbers[0], 0)), items, i + 1);
            // The remaining items now belong to the pending step; going on here would play them
            // twice.
            return;
        default:
            break;
        }
    }
}

void CSimpleSkillMgr::RunSimpleSkillItems(CPlayer* caster, CPlayer* target, const std::vector<SimpleSkillItem>& items)
{
    if (items.empty() || !caster || !target) return;
    // Passing true for hasTargets is right because the target was checked above. The items are the
    // due step's own copy, so a further Schedule can read from them while it appends to the
    // pending list.
    PlayCasterItems(caster, target, true, items, CasterList::Delayed);
}

// False means that the caster or the table step was missing and nothing was played. True says
// nothing about targets: it is returned even when none of them was found.
bool CSimpleSkillMgr::PlaySimpleSkillAction(const MsgMasterAction& message)
{
    const ref_ptr<CPlayer> caster = FindUnit(message.playerid());
    if (!caster) return false;
    const int32_t stepId = static_cast<int32_t>(message.action());
    // Points into the skill table, so the table must not be reloaded while the step plays.
    const SimpleSkillStep* step = FindStep(message.skill(), stepId);
    if (!step) return false;
    const bool markStep = stepId == kMarkStep;

    const bool hasTargets = message.targetinfo_size() > 0;
    const ref_ptr<CPlayer> first = hasTargets ? FindUnit(message.targetinfo(0).idtarget()) : nullptr;
    PlayCasterItems(caster.get(), first.get(), hasTargets, step->casterItems, CasterList::Action);

    // One item goes to all targets before the next item starts. Targets are looked up anew for
    // each item, so one that has gone in the meantime is skipped.
    for (const SimpleSkillItem& item : step->targetItems) {
        for (int t = 0; t < message.targetinfo_size(); ++t) {
            const ref_ptr<CPlayer> target = FindUnit(message.targetinfo(t).idtarget());
            if (!target) continue;
            Reveal(caster.get(), target.get());
            PlayTargetItem(target.get(), item, markStep);
        }
    }
    return true;
}

bool CSimpleSkillMgr::PlaySimpleSkillDamage(const MsgDamage& message)
{
    const ref_ptr<CPlayer> caster = FindUnit(message.playerid());
    if (!caster) return false;
    // The step number is fixed for damage, unlike an action message, which names its own.
    const SimpleSkillStep* step = FindStep(message.skill(), kDamageStep);
    if (!step) return false;

    const bool hasTargets = message.targetinfo_size() > 0;
    const ref_ptr<CPlayer> first = hasTargets ? FindUnit(message.targetinfo(0).idtarget()) : nullptr;
    PlayCasterItems(caster.get(), first.get(), hasTargets, step->casterItems, CasterList::Damage);

    const int showBlood = CHeadTopMgr::GetInstance()->m_nShowBloodType;
    // Lives outside both loops, so a message shows one number at most: if the first two targets
    // both qualify, the first one gets it.
    bool numberShown = false;
    for (const SimpleSkillItem& item : step->targetItems) {
        for (int t = 0; t < message.targetinfo_size(); ++t) {
            const MsgDamage::TargetInfo& record = message.targetinfo(t);
            const ref_ptr<CPlayer> target = FindUnit(record.idtarget());
            if (!target) continue;
            if (!numberShown && (showBlood == 1 || showBlood == 2) && IsRoleOutOfFog(target.get()) &&
                IsLocalOrOwnedByLocal(target.get())) {
                // The longest text, for a power of -2147483648, has 12 characters and the closing
                // zero, so 16 bytes are enough.
                char text[16];
                std::snprintf(text, sizeof(text), "-%d", record.power());
                CHeadTopMgr::GetInstance()->AddImageStringInPlayer(kDamageNumberKind, target->GetID(), String(text));
                numberShown = true;
            }
            // Life is taken from the message, not worked out from the power, so setting it again
            // for the next item changes nothing.
            target->SetInfo(kLifeKey, static_cast<int>(record.curlife()));
            Reveal(caster.get(), target.get());
            PlayTargetItem(target.get(), item, false);
        }
    }
    return true;
}
