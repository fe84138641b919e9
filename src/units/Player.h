#pragma once
// One unit on the map: an engine role extended with integer attributes by key (49 of them kept
// in the unit itself), an action queue with script callbacks, facing in whole degrees, a look
// id, timed colour and scale changes, effects by name, text and float attributes, a screen hit
// box, the petrified look and the outline flash. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "types/EngineString.h"
#include "types/Referenced.h"
#include "units/ActionQueueItem.h"
#include "units/AnimationCallback.h"
#include "zeph.h"

class CPlayer : public zeph::CRole {
public:
    // Class type by which the scene's skins are told apart as units.
    static constexpr int kClassType = 1000;
    // Keys kept in the unit's own records, in record order.
    static constexpr int kFastKeyCount = 49;
    static constexpr int kFastKeys[kFastKeyCount] = {
        1098, 2101, 2088, 2031, 2146, 2007, 1043, 1044, 2207, 2140, 2141, 2142, 2006, 2130, 2131, 2150, 1049,
        1050, 2138, 2136, 2029, 2500, 2143, 2205, 2108, 2145, 2137, 2200, 2133, 2204, 2135, 1046, 1064, 2203,
        1013, 1012, 1011, 1010, 1009, 1045, 2201, 2109, 2110, 2206, 1056, 1097, 1052, 1047, 1048};
    // The record index of a fast-path key, or -1.
    static int FastKeyIndex(int key);
    // Units alive in the process.
    static int GetLiveCount();

    CPlayer();
    explicit CPlayer(zeph::CRoleComponentData* data);

    int GetClassType() const override { return kClassType; }
    bool childResFinish() override;
    void Process(unsigned int elapsedMs) override;
    // A null node is ignored; the child takes the unit's visibility, whoever adds it.
    bool AddChild(zeph::CNode* child) override;
    void SetInfo(int key, int value) override;
    const zeph::DATA_STRU* GetInfo(int key) const override;
    using zeph::CRole::SetInfo;

    // The integer value of an attribute, 0 when never set.
    int GetInfoInt(int key) const;

    // Actions. While attribute 2088 is set the unit ignores new action lists.
    bool IgnoresActionLists() const { return GetInfoInt(2088) != 0; }
    virtual void DoAction(const std::vector<ActionQueueItem>& actions);
    virtual int GetCurAction() const { return m_nCurAction; }
    // Starts the front queued action; called after DoAction and at the end of each animation.
    void PlayNextAction();

    // Facing about the vertical axis, in whole degrees cut toward zero.
    virtual int GetFaceTo() const;
    virtual void SetFaceTo(int degrees);

    virtual void SetLook(int look);
    virtual int GetLook() const { return m_nLook; }

    // Timed changes on the engine timer: the colour or scale moves linearly from the current
    // one to the target over ms milliseconds.
    virtual void SetChgColor(unsigned int ms, unsigned int argb);
    virtual void SetChgColor(unsigned int ms, float a, float r, float g, float b);
    virtual void SetChgScale(unsigned int ms, float x, float y, float z);

    virtual void SetID(uint64_t id);
    virtual uint64_t GetID() const { return m_nId; }

    virtual void DelEffect(const char* name);
    virtual ref_ptr<zeph::CEffect> AddEffect(const char* effect, const char* socket);

    virtual void SetStringInfo(int key, const char* text);
    virtual String GetStringInfo(int key);
    virtual void SetFloatInfo(int key, float value);
    virtual float GetFloatInfo(int key);
    virtual void SetAlpha(float alpha);
    virtual float GetAlpha() const;
    // Type 3 shows or hides the unit's effects and those on its direct children.
    virtual void SetVisibleChild(int type, bool visible);

    void SetChildNodeVisible(int visible);
    void AddRoleImage(int count, float interval, int mode);
    void RemoveRoleImage();
    bool SetSkillStoneEnabled(bool on);
    bool IsSkillStoneEnabled() const { return m_bStone != 0; }
    // One step of the outline flash; the world calls it once per frame for every unit.
    void UpdateEdgeFlash();

    String GetHitBoxSocket() const { return m_strHitBoxSocket; }
    void SetHitBoxSocket(const char* name) { m_strHitBoxSocket = name; }

    // Fields the script class reads and writes directly.
    std::vector<int> m_vCallbackIds;  // one per queued action: callback record id or 0
    uint8_t m_bPaused = 0;
    ref_ptr<zeph::CNode> m_pRoleImage;
    std::vector<ActionQueueItem> m_vActionQueue;
    float m_fHitBox[4] = {50.0f, 50.0f, 50.0f, 50.0f};  // left, up, right, down in screen pixels
    uint8_t m_bOpenCircleFog = 0;
    uint8_t m_bEdgeFlash = 0;
    int m_nEdgeFlashStep = 0;

    // The outline widths of the flash, one per step.
    static constexpr int kEdgeFlashSteps = 25;
    static const float kEdgeFlashWidths[kEdgeFlashSteps];

protected:
    ~CPlayer() override;

private:
    void Init();
    int ModelKey() const;
    void StepColourChange(double now);
    void StepScaleChange(double now);
    // The unit's effects and those one level below its non-effect children.
    std::vector<zeph::CNode*> CollectEffects() const;

    zeph::DATA_STRU m_aInfo[kFastKeyCount];
    // The integer values of m_aInfo again, packed: a frame reads a dozen keys of every unit, and
    // 49 records of 40 bytes are 31 cache lines where these are 4.
    int32_t m_aInfoValue[kFastKeyCount];
    int m_nCurAction = 0;
    int m_nLook = 0;
    uint8_t m_bStone = 0;
    std::unique_ptr<CAnimationCallback> m_pAnimCallback;
    uint64_t m_nId = 34588;
    std::map<int, String> m_mapStringInfo;
    std::map<int, float> m_mapFloatInfo;

    struct ScaleChange {
        zeph::Vector3 target{1, 1, 1};
        zeph::Vector3 start{1, 1, 1};
        double startTime = 0;
        double endTime = 0;
        int active = 0;
    } m_ScaleChange;
    struct ColourChange {
        zeph::ColourValue target{1, 1, 1, 1};
        zeph::ColourValue start{1, 1, 1, 1};
        double startTime = 0;
        double endTime = 0;
        int active = 0;
    } m_ColourChange;

    // Per renderable group: the "tDiff" parameter each renderable had before the stone look.
    std::map<zeph::CRenderable*, zeph::Any> m_mapStoneSaved[zeph::CSkin::kRenderableGroups];
    String m_strHitBoxSocket;
};
