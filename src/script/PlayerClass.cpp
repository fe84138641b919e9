// The "CPlayer" script class: units as counted script values, their actions with script
// callbacks, facing, looks, timed colour and scale, attributes, effects, sockets, the hit box
// and the per-unit presentation flags.
#include <cstdint>
#include <string>
#include <vector>

#include "script/ScriptBinding.h"
#include "script/ScriptEntries.h"
#include "core/CommandCallBack.h"
#include "script/ScriptClasses.h"
#include "script/PlayerFromConfig.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

namespace {

const char kClass[] = "CPlayer";
const char kBase[] = "CRole";

using Frame = ScriptMethodFrame;

// Action-list element positions: id, loops, reserved, speed, callback name, then its arguments.
constexpr int kActionCallbackName = 5;

// A text argument: a string value, anything else reads as the default.
std::string ArgText(lua_State* L, int index, const char* def = "")
{
    return luaex_type(L, index) == LUA_TSTRING ? std::string(luaex_tostring(L, index, def)) : std::string(def);
}
int ArgsAfterSelf(lua_State* L) { return luaex_gettop(L) - 1; }

// A node argument: the counted object of the value, or the plain pointer the value holds.
zeph::CNode* ArgNode(lua_State* L, int index)
{
    if (CReferenced* counted = luaex_toreferencesusertype(L, index, nullptr))
        return dynamic_cast<zeph::CNode*>(counted);
    return static_cast<zeph::CNode*>(luaex_tousertype(L, index, nullptr));
}

void PushUnit(lua_State* L, CPlayer* unit) { luaex_pushreferencesusertype(L, unit, kClass); }

// The value's reference goes with the value; taking it empties the value, so the reference is
// released once however often the collector runs.
int Collect(lua_State* L)
{
    if (CReferenced* counted = luaex_takereferencesusertype(L, 1)) counted->unref();
    return 0;
}

// ---- Tested methods -------------------------------------------------------------------------

// A unit is shared by its script values, the registry and the scene: Delete takes it out of the
// world (the scene and the shared registry) and leaves its memory to the last holder.
int Delete(lua_State* L)
{
    Frame frame(L, kClass, "delete");
    ref_ptr<CPlayer> self(frame.TestedSelf<CPlayer>({}));
    CPlayerMgr* registry = CPlayerMgr::GetInstance();
    CPlayerMgr::PlayerMap units;
    registry->CopyPlayerMap(units);
    for (const auto& [id, unit] : units)
        if (unit.get() == self.get()) registry->DelPlayer(id);
    if (zeph::CNode* parent = self->GetParent()) parent->RemoveChild(self.get());
    return 0;
}

int GetCurAction(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Number(self->GetCurAction());
    return out.Count();
}

int GetFaceTo(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Number(self->GetFaceTo());
    return out.Count();
}

int SetFaceTo(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({kMethodNumber});
    self->SetFaceTo(frame.ArgInt(2));
    return 0;
}

int SetLook(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({kMethodNumber});
    self->SetLook(frame.ArgInt(2));
    return 0;
}

int GetLook(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Number(self->GetLook());
    return out.Count();
}

int SetChgColor(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    double numbers[5];
    CPlayer* self = frame.TestedSelfNumbers<CPlayer>(numbers);
    self->SetChgColor(static_cast<unsigned int>(ScriptToInt32(numbers[0])), ScriptToFloat(numbers[1]),
                      ScriptToFloat(numbers[2]), ScriptToFloat(numbers[3]), ScriptToFloat(numbers[4]));
    return 0;
}

int SetChgScale(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    CPlayer* self = frame.TestedSelf<CPlayer>({kMethodNumber, kMethodNumber, kMethodNumber, kMethodNumber});
    self->SetChgScale(static_cast<unsigned int>(frame.ArgInt(2)), frame.ArgFloat(3), frame.ArgFloat(4), frame.ArgFloat(5));
    return 0;
}

int SetID(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({kMethodNumber});
    self->SetID(static_cast<uint64_t>(ScriptToInt64(luaex_tonumber(L, 2, 0.0))));
    return 0;
}

// Only the low 32 bits reach the script, as a signed integer.
int GetID(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Integer(static_cast<int32_t>(static_cast<uint32_t>(self->GetID())));
    return out.Count();
}

int SetStringInfo(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    CPlayer* self = frame.TestedSelf<CPlayer>({kMethodNumber, kMethodString});
    self->SetStringInfo(frame.ArgInt(2), luaex_tostring(L, 3, ""));
    return 0;
}

int GetStringInfo(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({kMethodNumber});
    const String text = self->GetStringInfo(frame.ArgInt(2));
    ScriptResults out(L);
    out.String(text.c_str());
    return out.Count();
}

int SetAlpha(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({kMethodNumber});
    self->SetAlpha(frame.ArgFloat(2));
    return 0;
}

int GetAlpha(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Number(self->GetAlpha());
    return out.Count();
}

// The node type is the integer a "NodeType" value holds.
int SetVisibleChild(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    CPlayer* self = frame.TestedSelf<CPlayer>({MethodUserType("NodeType"), kMethodOptionalBoolean});
    const int* type = static_cast<const int*>(luaex_tousertype(L, 2, nullptr));
    if (type) self->SetVisibleChild(*type, frame.ArgBool(3));
    return 0;
}

int GetActionAmount(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    auto* self = frame.TestedSelf<CPlayer>({});
    ScriptResults out(L);
    out.Number(static_cast<double>(self->m_vActionQueue.size()));
    return out.Count();
}

int AddChild(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    CPlayer* self = frame.TestedSelf<CPlayer>({MethodUserType("CNode")});
    self->AddChild(ArgNode(L, 2));
    return 0;
}

// Extra arguments are not tested for.
int SetSkillStoneEnabled(lua_State* L)
{
    Frame frame(L, kClass, __func__);
    frame.Test({kMethodOptionalBoolean}, Frame::VALUE_OF_CLASS, Frame::EXTRA_ALLOWED);
    frame.Self<CPlayer>()->SetSkillStoneEnabled(frame.ArgBool(2));
    return 0;
}

// ---- Constructors ---------------------------------------------------------------------------

int NewPlain(lua_State* L)
{
    Frame frame(L, kClass, "new");
    frame.Test({}, Frame::CLASS_TABLE);
    ref_ptr<CPlayer> unit(new CPlayer());
    PushUnit(L, unit.get());
    return 1;
}

// Anything but component data goes on, unchanged, to the plain constructor.
int NewFromData(lua_State* L)
{
    Frame frame(L, kClass, "new");
    if (!frame.Passes({MethodUserType("CRoleComponentData")}, Frame::CLASS_TABLE)) return NewPlain(L);
    zeph::CRoleComponentData* data = nullptr;
    if (CReferenced* counted = luaex_toreferencesusertype(L, 2, nullptr))
        data = dynamic_cast<zeph::CRoleComponentData*>(counted);
    else
        data = static_cast<zeph::CRoleComponentData*>(luaex_tousertype(L, 2, nullptr));
    if (!data) return NewPlain(L);
    ref_ptr<CPlayer> unit(new CPlayer(data));
    PushUnit(L, unit.get());
    return 1;
}

// ---- Untested methods -----------------------------------------------------------------------

// Reads actions[i] for i = 1..count, each {id, loops, reserved, speed[, callback, args...]},
// stopping at the first entry that is not a table; the unit's callback list is rebuilt in place
// with it unless the unit ignores the list (the ids belong to the queue the unit keeps, which
// such a list does not replace). Each entry read leaves the stack again, so any count of
// actions can be read.
int DoAction(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    std::vector<ActionQueueItem> actions;
    if (luaex_type(L, 2) == LUA_TNUMBER && luaex_type(L, 3) == LUA_TTABLE) {
        std::vector<int>* callbackIds = self->IgnoresActionLists() ? nullptr : &self->m_vCallbackIds;
        if (callbackIds) callbackIds->clear();
        const int count = MethodArgInt(L, 2);
        for (int i = 1; i <= count; ++i) {
            if (callbackIds) callbackIds->push_back(0);
            const int entry = luaex_gettop(L) + 1;
            if (!PushScriptListRecord(L, 3, i, kActionCallbackName)) {
                lua_settop(L, entry - 1);
                break;
            }
            ActionQueueItem item;
            item.m_nActionId = ScriptToInt32(lua_tonumber(L, entry + 1));
            item.m_nLoops = ScriptToInt32(lua_tonumber(L, entry + 2));
            item.m_fReserved = ScriptToFloat(lua_tonumber(L, entry + 3));
            item.m_fSpeed = ScriptToFloat(lua_tonumber(L, entry + 4));
            actions.push_back(item);

            if (luaex_type(L, entry + kActionCallbackName) == LUA_TSTRING) {
                CommandCallBack* record =
                    CommandCallBackMgr::Instance()->Register(luaex_tostring(L, entry + kActionCallbackName, ""));
                if (callbackIds) (*callbackIds)[static_cast<size_t>(i - 1)] = record->m_nId;
                for (int n = kActionCallbackName + 1;; ++n) {
                    luaex_rawgeti(L, entry, n);
                    const int type = luaex_type(L, -1);
                    if (type == LUA_TNUMBER) {
                        record->AddNumberArg(luaex_tonumber(L, -1, 0.0));
                    } else if (type == LUA_TSTRING) {
                        record->AddStringArg(luaex_tostring(L, -1, ""));
                    }
                    luaex_pop(L, 1);
                    if (type == LUA_TNIL || type == LUA_TNONE) break;
                }
            }
            lua_settop(L, entry - 1);  // the entry and its elements
        }
    }
    self->DoAction(actions);
    return 0;
}

// One text: the unit's own effects of that name; a text and a socket: the effects of that
// name among the socket's children.
int DelEffect(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    const int count = ArgsAfterSelf(L);
    if (count == 1) {
        self->DelEffect(ArgText(L, 2).c_str());
        return 0;
    }
    if (count != 2) return 0;
    const std::string name = ArgText(L, 2);
    zeph::CNode* socket = self->getSocketNode(ArgText(L, 3).c_str());
    if (!socket) return 0;
    std::vector<zeph::CNode*> matching;
    for (int i = 0; i < socket->GetChildCount(); ++i) {
        zeph::CNode* child = socket->GetChild(i);
        if (!child || child->GetClassType() != zeph::NODE_CLASS_EFFECT) continue;
        const zeph::Any* tag = child->GetUserData("effectName");
        if (tag && tag->getString() == name) matching.push_back(child);
    }
    // Removed after the walk, so neighbours of a removed child are not skipped.
    for (zeph::CNode* effect : matching) socket->RemoveChild(effect);
    return 0;
}

int AddEffect(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    const int count = ArgsAfterSelf(L);
    if (count != 1 && count != 2) return 0;
    const std::string name = ArgText(L, 2);
    const std::string socket = count == 2 ? ArgText(L, 3) : std::string();
    ref_ptr<zeph::CEffect> effect = self->AddEffect(name.c_str(), count == 2 ? socket.c_str() : nullptr);
    if (!effect) return 0;
    luaex_pushreferencesusertype(L, effect.get(), "CEffect");
    return 1;
}

int GetSocketPosInWorld(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self || luaex_type(L, 2) != LUA_TSTRING) return 0;
    zeph::CNode* socket = self->getSocketNode(luaex_tostring(L, 2, ""));
    if (!socket) return 0;
    const zeph::Vector3 pos = socket->GetWorldPos();
    ScriptResults out(L);
    out.Number(pos.x);
    out.Number(pos.y);
    out.Number(pos.z);
    return out.Count();
}

int SetAnimType(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->setAnimEvaType(MethodArgInt(L, 2));
    return 0;
}

// The unit's paused flag follows the call even while it plays no animation.
int StopCurFrame(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    const bool pause = MethodArgBool(L, 2);
    self->m_bPaused = pause ? 1 : 0;
    zeph::Animation* animation = self->GetAnimation();
    if (!animation) return 0;
    if (pause)
        animation->pause();
    else
        animation->play();
    return 0;
}

int AddRoleImage(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->AddRoleImage(MethodArgInt(L, 2, 10), MethodArgFloat(L, 3, 0.1), MethodArgInt(L, 4, 1));
    return 0;
}

int RemoveRoleImage(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->RemoveRoleImage();
    return 0;
}

// The new unit hangs on the socket only; it is not registered and gets no id.
int BindPlayerToSocket(lua_State* L)
{
    const int configId = ScriptToInt32(luaex_checknumber(L, 2));
    const std::string socketName = luaex_checkstring(L, 3);
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    ref_ptr<CPlayer> unit = CreatePlayerByConfigData(configId);
    if (!unit) return 0;
    if (zeph::CNode* socket = self->getSocketNode(socketName.c_str())) socket->AddChild(unit.get());
    return 0;
}

int SetChildNodeVisible(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->SetChildNodeVisible(MethodArgBool(L, 2, true) ? 1 : 0);
    return 0;
}

int SetFloatInfo(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->SetFloatInfo(MethodArgInt(L, 2), MethodArgFloat(L, 3));
    return 0;
}

int GetFloatInfo(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    ScriptResults out(L);
    out.Number(self ? self->GetFloatInfo(MethodArgInt(L, 2)) : 0.0);
    return out.Count();
}

int SetHitBox(lua_State* L)
{
    CPlayer* self = UntestedSelf<CPlayer>(L, kClass);
    if (!self) return 0;
    for (int i = 0; i < 4; ++i) self->m_fHitBox[i] = static_cast<float>(MethodArgInt(L, 2 + i));
    self->SetEdgeEnabled(false, false);
    return 0;
}

int SetHitBoxSocket(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->SetHitBoxSocket(ArgText(L, 2).c_str());
    return 0;
}

int SetOpenCircleFog(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->m_bOpenCircleFog = MethodArgBool(L, 2) ? 1 : 0;
    return 0;
}

int SetEdgeEffect(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->m_bEdgeFlash = MethodArgBool(L, 2) ? 1 : 0;
    return 0;
}

int SetEdgeEffectIndex(lua_State* L)
{
    if (CPlayer* self = UntestedSelf<CPlayer>(L, kClass)) self->m_nEdgeFlashStep = MethodArgInt(L, 2);
    return 0;
}

// In registration order. The constructor names come twice: the component-data constructor,
// registered second, is the one they keep; it falls back to the plain one.
const ScriptFuncEntry kMethods[] = {
    SCRIPT_ENTRY(Delete),
    SCRIPT_ENTRY(DoAction),
    SCRIPT_ENTRY(GetCurAction),
    SCRIPT_ENTRY(GetFaceTo),
    SCRIPT_ENTRY(SetFaceTo),
    SCRIPT_ENTRY(SetLook),
    SCRIPT_ENTRY(GetLook),
    SCRIPT_ENTRY(SetChgColor),
    SCRIPT_ENTRY(SetChgScale),
    SCRIPT_ENTRY(SetID),
    SCRIPT_ENTRY(GetID),
    SCRIPT_ENTRY(DelEffect),
    SCRIPT_ENTRY(AddEffect),
    SCRIPT_ENTRY(SetStringInfo),
    SCRIPT_ENTRY(GetStringInfo),
    SCRIPT_ENTRY(SetAlpha),
    SCRIPT_ENTRY(GetAlpha),
    SCRIPT_ENTRY(SetVisibleChild),
    {"New", NewPlain},
    {"new_local", NewPlain},
    {".call", NewPlain},
    {"New", NewFromData},
    {"new_local", NewFromData},
    {".call", NewFromData},
    SCRIPT_ENTRY(GetActionAmount),
    SCRIPT_ENTRY(AddChild),
    SCRIPT_ENTRY(GetSocketPosInWorld),
    SCRIPT_ENTRY(SetAnimType),
    SCRIPT_ENTRY(StopCurFrame),
    SCRIPT_ENTRY(AddRoleImage),
    SCRIPT_ENTRY(RemoveRoleImage),
    SCRIPT_ENTRY(SetSkillStoneEnabled),
    SCRIPT_ENTRY(BindPlayerToSocket),
    SCRIPT_ENTRY(SetChildNodeVisible),
    SCRIPT_ENTRY(SetFloatInfo),
    SCRIPT_ENTRY(GetFloatInfo),
    SCRIPT_ENTRY(SetHitBox),
    SCRIPT_ENTRY(SetHitBoxSocket),
    SCRIPT_ENTRY(SetOpenCircleFog),
    SCRIPT_ENTRY(SetEdgeEffect),
    SCRIPT_ENTRY(SetEdgeEffectIndex),
};

}  // namespace

void RegisterCPlayerClass(lua_State* L) { RegisterScriptClass(L, kClass, kBase, Collect, kMethods); }
