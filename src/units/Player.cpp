/*
 * Runs one unit: each frame Process advances the timed colour and scale changes, then hands over
 * to the engine role. Attribute access goes through FastKeyIndex, which sends the fast keys to the
 * unit's own records and the rest to the base class. DoAction fills a queue that PlayNextAction
 * consumes one item at a time. Effects are found again by walking the node tree, not kept in a
 * list. The outline flash advances separately, through UpdateEdgeFlash.
 */
#include "units/Player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "units/UnitRelations.h"
#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"
#include "types/Colour.h"
#include "types/MathConstants.h"
#include "types/MathUtil.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/RoleModelConfig.h"

namespace {

int g_nLivePlayers = 0;

constexpr int kEffectNodeType = 3;
constexpr const char* kStoneTexture = "data//ui//Imageset//Petrochemical.dds";

const zeph::ColourValue kFriendEdge(0.2f, 0.6667f, 0.2f, 1.0f);
const zeph::ColourValue kEnemyEdge(0.9725f, 0.1804f, 0.1804f, 1.0f);

bool IsEffect(const zeph::CNode* node) { return node && node->GetClassType() == zeph::NODE_CLASS_EFFECT; }

// The three angles of a node rotation made as SetRotate(x, y, z) makes it: the matrix is
// Rx(x) * Ry(y) * Rz(z), so its first row gives y and z and its last column x.
void RotationAngles(const zeph::Quaternion& q, float& x, float& y, float& z)
{
    const Matrix3 m = QuatToMatrix(q);
    // Rounding can leave a value such as 1.0000001 here, for which asin gives NaN, so it is
    // clamped first.
    const float sy = std::max(-1.0f, std::min(1.0f, m[0][2]));
    y = std::asin(sy);
    z = std::atan2(-m[0][1], m[0][0]);
    x = std::atan2(-m[1][2], m[2][2]);
}

}  // namespace

// Widths swell from 0.1 to 0.275 at steps 11 and 12 and shrink back to 0.1 at step 23. The 1.0 of
// step 24 is the width a hovered unit keeps, since its outline stays on when the flash ends.
const float CPlayer::kEdgeFlashWidths[CPlayer::kEdgeFlashSteps] = {
    0.1f,   0.1f,  0.125f, 0.125f, 0.15f,  0.15f, 0.175f, 0.175f, 0.2f,   0.225f, 0.25f,  0.275f, 0.275f,
    0.25f,  0.25f, 0.225f, 0.2f,   0.175f, 0.175f, 0.15f, 0.15f,  0.125f, 0.125f, 0.1f,   1.0f};

namespace {

// Record index by key, from the lowest fast-path key to the highest: a look-up, not a search, on
// the attribute reads of every unit's frame.
constexpr int kFirstFastKey = 1009;
// The bounds must enclose all of kFastKeys: a key outside them stops compilation, because the
// table is built in a constant expression.
constexpr int kLastFastKey = 2500;
struct FastKeyTable {
    int8_t index[kLastFastKey - kFirstFastKey + 1];
};
constexpr FastKeyTable MakeFastKeyTable()
{
    FastKeyTable table{};
    // Zero is a valid record index, so unused slots need -1. Key 1098 is kFastKeys[0], so slot
    // 1098 - 1009 = 89 gets 0.
    for (int8_t& slot : table.index) slot = -1;
    for (int i = 0; i < CPlayer::kFastKeyCount; ++i)
        table.index[CPlayer::kFastKeys[i] - kFirstFastKey] = static_cast<int8_t>(i);
    return table;
}
constexpr FastKeyTable kFastKeyTable = MakeFastKeyTable();

}  // namespace

int CPlayer::FastKeyIndex(int key)
{
    if (key < kFirstFastKey || key > kLastFastKey) return -1;
    return kFastKeyTable.index[key - kFirstFastKey];
}

int CPlayer::GetLiveCount() { return g_nLivePlayers; }

CPlayer::CPlayer() { Init(); }

CPlayer::CPlayer(zeph::CRoleComponentData* data) : zeph::CRole(data) { Init(); }

void CPlayer::Init()
{
    // Gives an unset fast key the value 0 in both copies; GetInfo then returns a zeroed record for
    // it, not null.
    std::memset(static_cast<void*>(m_aInfo), 0, sizeof(m_aInfo));
    std::memset(m_aInfoValue, 0, sizeof(m_aInfoValue));
    m_pAnimCallback = std::make_unique<CAnimationCallback>();
    ++g_nLivePlayers;
}

CPlayer::~CPlayer()
{
    m_pRoleImage.release();
    --g_nLivePlayers;
}

bool CPlayer::childResFinish()
{
    SystemEventMgr* events = SystemEventMgr::Instance();
    events->PushArgInt(static_cast<int>(static_cast<uint32_t>(m_nId)));
    events->FireEvent(kScriptCategory, kUnitResReadyEvent, kEverySubId);
    return zeph::CRole::childResFinish();
}

void CPlayer::Process(unsigned int elapsedMs)
{
    const double now = zeph::GetTimer()->getMilliseconds();
    StepColourChange(now);
    StepScaleChange(now);
    zeph::CRole::Process(elapsedMs);
}

void CPlayer::StepColourChange(double now)
{
    ColourChange& c = m_ColourChange;
    if (!c.active) return;
    // At or after the end time the exact target is set, so no rounding remains; a zero-length
    // change also ends here, before the division below.
    if (now >= c.endTime) {
        SetColor(c.target, false);
        c.active = 0;
        return;
    }
    // Whole elapsed milliseconds count: with start 1000, end 1500 and now 1250.7, trunc gives 250
    // and t is 0.5.
    const float t = static_cast<float>(std::trunc(now - c.startTime) / (c.endTime - c.startTime));
    SetColor(zeph::ColourValue(c.start.r + (c.target.r - c.start.r) * t, c.start.g + (c.target.g - c.start.g) * t,
                               c.start.b + (c.target.b - c.start.b) * t, c.start.a + (c.target.a - c.start.a) * t),
             false);
}

void CPlayer::StepScaleChange(double now)
{
    ScaleChange& s = m_ScaleChange;
    if (!s.active) return;
    if (now >= s.endTime) {
        SetScale(s.target);
        s.active = 0;
        return;
    }
    const float t = static_cast<float>((now - s.startTime) / (s.endTime - s.startTime));
    SetScale(s.start + (s.target - s.start) * t);
}

bool CPlayer::AddChild(zeph::CNode* child)
{
    if (!child) return false;
    if (!zeph::CRole::AddChild(child)) return false;
    child->SetVisible(IsVisible(), false);
    return true;
}

void CPlayer::SetInfo(int key, int value)
{
    const int index = FastKeyIndex(key);
    if (index < 0) {
        zeph::CRole::SetInfo(key, value);
        return;
    }
    // The record and the packed value must change together: GetInfo reads the first, GetInfoInt
    // the second.
    m_aInfo[index].type = zeph::DATA_TYPE_INT;
    m_aInfo[index].nValue = value;
    m_aInfoValue[index] = value;
}

const zeph::DATA_STRU* CPlayer::GetInfo(int key) const
{
    const int index = FastKeyIndex(key);
    if (index < 0) return zeph::CRole::GetInfo(key);
    return &m_aInfo[index];
}

int CPlayer::GetInfoInt(int key) const
{
    const int index = FastKeyIndex(key);
    if (index >= 0) return m_aInfoValue[index];
    const zeph::DATA_STRU* record = GetInfo(key);
    return record ? record->nValue : 0;
}

// Packs two values into one key, for example 12 and 3 into 12003; keys stay distinct while the
// second is from 0 to 999.
int CPlayer::ModelKey() const { return GetVarInfo(1) * 1000 + GetVarInfo(101); }

void CPlayer::DoAction(const std::vector<ActionQueueItem>& actions)
{
    if (IgnoresActionLists()) return;
    // Replaces whatever was still queued. Resizing keeps the callback ids already in place: two
    // ids for three actions become both ids and a 0, and surplus ids are cut. An empty list leaves
    // the current animation alone.
    m_vActionQueue = actions;
    m_vCallbackIds.resize(m_vActionQueue.size(), 0);
    PlayNextAction();
}

void CPlayer::PlayNextAction()
{
    if (m_vActionQueue.empty()) return;
    const ActionQueueItem item = m_vActionQueue.front();
    const int recordId = m_vCallbackIds.empty() ? 0 : m_vCallbackIds.front();
    ref_ptr<zeph::Animation> animation = CRoleModelConfig::GetInstance()->GetAnimation(ModelKey(), item.m_nActionId);

    // Both fronts go together, even when no animation was found, so that ids stay matched to their
    // actions.
    m_vActionQueue.erase(m_vActionQueue.begin());
    if (!m_vCallbackIds.empty()) m_vCallbackIds.erase(m_vCallbackIds.begin());
    // Without an animation the unit keeps playing what it played; the next queued action
    // starts when that animation ends.
    if (!animation) return;

    // A positive count is used as it is, 0 loops forever, and a negative one leaves the
    // animation's own loop setting.
    if (item.m_nLoops > 0)
        animation->setLoops(static_cast<unsigned int>(item.m_nLoops));
    else if (item.m_nLoops == 0)
        animation->setLoops(zeph::Animation::kLoopForever);
    if (item.m_fSpeed != 1.0f) animation->setPlaybackSpeed(item.m_fSpeed);
    // The callback object is reused by successive actions, so it must carry this action's record
    // id before the animation starts.
    m_pAnimCallback->Set(recordId, m_nId);
    animation->setCallback(m_pAnimCallback.get());
    SetAnimation(animation, 0);
    m_nCurAction = item.m_nActionId;
}

int CPlayer::GetFaceTo() const
{
    float x = 0, y = 0, z = 0;
    RotationAngles(GetRotate(), x, y, z);
    // The angle comes from atan2 and lies within -180 to 180: a facing set as 270 reads back as
    // about -90, and 45.9 as 45.
    return static_cast<int>(z * RAD2DEG);
}

void CPlayer::SetFaceTo(int degrees)
{
    float x = 0, y = 0, z = 0;
    RotationAngles(GetRotate(), x, y, z);
    SetRotate(x, y, static_cast<float>(degrees) * DEG2RAD);
}

// The model comes from ModelKey(), not from look, so its two values must be set first. Without a
// skeleton only the look id changes; with one, the idle action replaces the queue unless attribute
// 2088 blocks it.
void CPlayer::SetLook(int look)
{
    m_nLook = look;
    ref_ptr<zeph::Skeleton> skeleton = CRoleModelConfig::GetInstance()->GetSkeleton(ModelKey());
    if (!skeleton) return;
    ref_ptr<zeph::AnimatedSkeleton> animated = zeph::CreateAnimatedSkeleton(skeleton);
    if (!animated) return;
    setAnimSke(animated);
    DoAction({ActionQueueItem{kIdleAction, 0, -1.0f, 1.0f}});
}

void CPlayer::SetChgColor(unsigned int ms, unsigned int argb)
{
    const zeph::ColourValue c = ColourFromARGB(argb);
    SetChgColor(ms, c.a, c.r, c.g, c.b);
}

void CPlayer::SetChgColor(unsigned int ms, float a, float r, float g, float b)
{
    // Alpha comes first in the parameters but last in ColourValue. Starting from the colour shown
    // now lets a call during a running change continue without a jump, with the clock restarted.
    ColourChange& c = m_ColourChange;
    c.target = zeph::ColourValue(r, g, b, a);
    c.start = GetColor();
    c.startTime = zeph::GetTimer()->getMilliseconds();
    c.endTime = c.startTime + ms;
    c.active = 1;
}

void CPlayer::SetChgScale(unsigned int ms, float x, float y, float z)
{
    ScaleChange& s = m_ScaleChange;
    s.target = zeph::Vector3(x, y, z);
    s.start = GetScale();
    s.startTime = zeph::GetTimer()->getMilliseconds();
    s.endTime = s.startTime + ms;
    s.active = 1;
}

void CPlayer::SetID(uint64_t id)
{
    m_nId = id;
    // Only the low 32 bits become text: id 4294967301 is stored as "5".
    SetUserData("roleID", zeph::Any(String::Format("%u", static_cast<uint32_t>(id)).c_str()));
}

ref_ptr<zeph::CEffect> CPlayer::AddEffect(const char* effect, const char* socket)
{
    ref_ptr<zeph::CEffect> node = CreateEffectByName(effect);
    if (!node) return nullptr;
    if (socket) {
        zeph::CNode* socketNode = getSocketNode(socket);
        if (!socketNode) return nullptr;
        socketNode->AddChild(node.get());
    } else {
        AddChild(node.get());
    }
    // The unit's AddChild passes its visibility on, but an effect on a socket does not go through
    // it, so a hidden unit hides the effect here.
    if (!IsVisible()) node->SetVisible(false, false);
    node->SetScale(node->GetScale() * 100.0f);
    return node;
}

// Gathered into a list first so that DelEffect can remove children without shifting the indices of
// a walk in progress. An effect's own children are not searched.
std::vector<zeph::CNode*> CPlayer::CollectEffects() const
{
    std::vector<zeph::CNode*> effects;
    for (int i = 0; i < GetChildCount(); ++i) {
        zeph::CNode* child = GetChild(i);
        if (IsEffect(child)) {
            effects.push_back(child);
            continue;
        }
        for (int j = 0; j < child->GetChildCount(); ++j)
            if (IsEffect(child->GetChild(j))) effects.push_back(child->GetChild(j));
    }
    return effects;
}

void CPlayer::DelEffect(const char* name)
{
    if (!name) return;
    const bool all = std::strcmp(name, "DelAllEffect") == 0;
    for (zeph::CNode* effect : CollectEffects()) {
        const zeph::Any* tag = effect->GetUserData("effectName");
        const bool match = all || (tag && tag->getString() == name);
        if (match && effect->GetParent()) effect->GetParent()->RemoveChild(effect);
    }
}

void CPlayer::SetStringInfo(int key, const char* text)
{
    if (!text) return;
    m_mapStringInfo[key] = String(text);
}

String CPlayer::GetStringInfo(int key) { return m_mapStringInfo[key]; }

void CPlayer::SetFloatInfo(int key, float value) { m_mapFloatInfo[key] = value; }

float CPlayer::GetFloatInfo(int key) { return m_mapFloatInfo[key]; }

void CPlayer::SetAlpha(float alpha)
{
    zeph::ColourValue colour = GetColor();
    colour.a = alpha;
    SetColor(colour, false);
}

float CPlayer::GetAlpha() const { return GetColor().a; }

void CPlayer::SetVisibleChild(int type, bool visible)
{
    if (type != kEffectNodeType) return;
    for (zeph::CNode* effect : CollectEffects()) effect->SetVisible(visible, false);
}

void CPlayer::SetChildNodeVisible(int visible)
{
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->SetVisible(visible != 0, false);
}

void CPlayer::RemoveRoleImage()
{
    if (m_pRoleImage && m_pRoleImage->GetParent()) m_pRoleImage->GetParent()->RemoveChild(m_pRoleImage.get());
    m_pRoleImage.release();
}

void CPlayer::AddRoleImage(int count, float interval, int mode)
{
    RemoveRoleImage();
    m_pRoleImage = zeph::CreateRoleImage(this, static_cast<unsigned int>(count), interval, static_cast<unsigned int>(mode));
    if (m_pRoleImage) AddChild(m_pRoleImage.get());
}

bool CPlayer::SetSkillStoneEnabled(bool on)
{
    if ((m_bStone != 0) == on) return true;
    ref_ptr<zeph::CTexture> texture = zeph::CreateTexture(kStoneTexture, 1, false);
    if (!texture) return false;
    texture->setAttribute(zeph::TEXTURE_ATTR_ADDRESS, 2);
    texture->setAttribute(zeph::TEXTURE_ATTR_FILTER, 0);
    if (!texture->isReady()) return false;
    // The flag changes only once the texture is ready, so after a false result the same call can
    // be repeated; switching off needs the texture too.
    m_bStone = on ? 1 : 0;
    for (int group = 0; group < zeph::CSkin::kRenderableGroups; ++group) {
        std::map<zeph::CRenderable*, zeph::Any>& saved = m_mapStoneSaved[group];
        for (const ref_ptr<zeph::CRenderable>& renderable : getRenderables(group)) {
            if (on) {
                // A renderable keeps the parameter it had before the first stone look.
                saved.emplace(renderable.get(), renderable->getMaterialParam("tDiff"));
                renderable->setMaterialParam("tDiff", texture.get());
                continue;
            }
            auto it = saved.find(renderable.get());
            if (it != saved.end()) renderable->setMaterialParam("tDiff", it->second);
        }
    }
    return true;
}

void CPlayer::UpdateEdgeFlash()
{
    if (!m_bEdgeFlash) return;
    // The scripts may set any step; only steps inside the width table are drawn.
    const bool inTable = m_nEdgeFlashStep >= 0 && m_nEdgeFlashStep < kEdgeFlashSteps;
    // A non-zero 2146 suppresses the drawing, but the steps still advance and the flash ends on
    // time.
    if (inTable && GetInfoInt(2146) == 0) {
        const zeph::ColourValue& colour = IsFriendlyToLocal(m_nId) ? kFriendEdge : kEnemyEdge;
        SetEdgeInfo(colour, kEdgeFlashWidths[m_nEdgeFlashStep], false);
    }
    // From step 0, 24 calls advance to step 24 and the 25th ends the flash; a step outside the
    // table ends it at once.
    if (inTable && m_nEdgeFlashStep < kEdgeFlashSteps - 1) {
        ++m_nEdgeFlashStep;
        return;
    }
    m_bEdgeFlash = 0;
    m_nEdgeFlashStep = 0;
    const uint64_t hovered = GetHoveredUnitId();
    if (!(hovered != 0 && hovered == m_nId)) SetEdgeEnabled(false, false);
}
