#pragma once
// Skeletons and animations. An animation is a timed play of one animation data record: it
// runs for the data's duration times its loop count, at its playback speed, advanced by the
// skin that plays it from CSystem::Process. Its callback hears the start, each loop, key points,
// pause and resume, the end and a stop before the end.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "types/Referenced.h"
#include "zeph_math_bridge.h"
#include "zeph_resource.h"

namespace zeph {

class Animation;

// Told what an animation does. The animation does not own its callback; one callback may serve
// many animations. Calls come from inside CSkin::SetAnimation (start), Animation::pause/play and
// the skin's Process (everything else); a callback may start another animation on the skin from
// inside any of them. The operations keep this order.
class IAnimationCallback {
public:
    // A named key point of the animation data was passed.
    virtual void OnAnimationKey(Animation*, const char* /*keyName*/) {}
    // The animation started playing (from CSkin::SetAnimation).
    virtual void OnAnimationStart(Animation*) {}
    // One play ended and the next begins (called once per frame however often it wrapped).
    virtual void OnAnimationLoop(Animation*) {}
    virtual void OnAnimationPause(Animation*) {}
    virtual void OnAnimationResume(Animation*) {}
    // The last play ended. The animation stays on its skin, holding its last frame.
    virtual void OnAnimationEnd(Animation*) {}
    // Replaced on its skin before it ended (not called while the skin is being destroyed).
    virtual void OnAnimationStop(Animation*) {}
    // Playback speed or loops changed while playing.
    virtual void OnAnimationSpeed(Animation*) {}
    virtual void OnAnimationLoops(Animation*) {}
    virtual ~IAnimationCallback() = default;
};

// Timing data of one animation: from an animation file (CreateSkeAnimData) or the animation
// data factory.
class AnimData : public CReferenced {
public:
    static constexpr unsigned kDefaultDurationMs = 1000;  // when a record names no duration

    struct Key {
        std::string name;
        unsigned timeMs;
    };

    std::string m_strName;
    std::string m_strFile;
    unsigned m_nDurationMs = kDefaultDurationMs;
    unsigned m_nLoops = 1;  // the animation's own setting; 0 = for ever
    std::vector<Key> m_vKeys;  // ordered by time
};

// Loads an animation file (see zeph_model_file.h); null when it is missing or malformed. With
// cache set the record is kept by file name and returned again on the next call.
ref_ptr<AnimData> CreateSkeAnimData(const char* file, bool cache);
// Forgets the cached records.
void ClearSkeAnimDataCache();

// Indexed animation data from "ani.xml":
//   <AnimationData>
//     <Animation index="7" name="attack" duration="600" loops="1"/>   (duration, loops optional)
//     <Animation index="8" file="motion/run.ani"/>                       (or from a file)
//   </AnimationData>
// A malformed document, a missing or repeated index or a bad number refuses the whole file.
class AnimDataFactory {
public:
    ref_ptr<AnimData> getAnimDataByIndex(uint32_t index) const;
    bool loadFromFile(const char* file);
    bool loadFromText(const std::string& text, const std::string& fileName);
    void clear() { m_mapData.clear(); }
    size_t getCount() const { return m_mapData.size(); }

private:
    std::map<uint32_t, ref_ptr<AnimData>> m_mapData;
};
AnimDataFactory* GetAnimDataFactory();

// Named key paths ("TransformPath.xml", "FloatPath.xml"):
//   <Paths><Path name="swing"><Key time="0" value="0 0 0"/>...</Path></Paths>
// A transform path's values are vectors, a float path's numbers. Refused as a whole when
// malformed.
class PathPool {
public:
    struct TransformKey {
        unsigned timeMs;
        Vector3 value;
    };
    struct FloatKey {
        unsigned timeMs;
        float value;
    };
    bool loadTransformPathFromFile(const char* file);
    bool loadFloatPathFromFile(const char* file);
    const std::vector<TransformKey>* getTransformPath(const std::string& name) const;
    const std::vector<FloatKey>* getFloatPath(const std::string& name) const;
    void clear();

private:
    std::map<std::string, std::vector<TransformKey>> m_mapTransform;
    std::map<std::string, std::vector<FloatKey>> m_mapFloat;
};
PathPool* GetPathPool();

class Animation : public CReferenced {
public:
    static constexpr uint32_t kLoopForever = 0xFFFFFFFFu;

    explicit Animation(const ref_ptr<AnimData>& data);

    const AnimData* getData() const { return m_pData.get(); }
    const std::string& getName() const { return m_pData->m_strName; }
    unsigned getDuration() const { return m_pData->m_nDurationMs; }

    // Number of plays; 0 and kLoopForever play for ever. Starts at the data's own setting.
    void setLoops(uint32_t loops);
    uint32_t getLoops() const { return m_nLoops; }
    bool isEndless() const { return m_nLoops == 0 || m_nLoops == kLoopForever; }
    // 1.0 normal; negative or not-a-number speeds are refused (kept as before), and speeds
    // above kMaxPlaybackSpeed play at that speed.
    static constexpr float kMaxPlaybackSpeed = 1000.0f;
    void setPlaybackSpeed(float speed);
    float getPlaybackSpeed() const { return m_fSpeed; }
    void setBlendTime(float seconds) { m_fBlendTime = seconds; }
    float getBlendTime() const { return m_fBlendTime; }
    void setCallback(IAnimationCallback* callback) { m_pCallback = callback; }
    IAnimationCallback* getCallback() const { return m_pCallback; }

    // Pause holds the time; play resumes a paused animation. Both tell the callback only on
    // a change.
    void pause();
    void play();
    bool isPaused() const { return m_bPaused; }
    bool isStarted() const { return m_bStarted; }
    bool isEnded() const { return m_bEnded; }
    // Milliseconds into the current play, and plays finished so far.
    double getTimePosition() const { return m_dTime; }
    uint32_t getPlaysDone() const { return m_nPlaysDone; }

    // Used by the skin that plays it. start begins the first play (OnAnimationStart); stop
    // takes it off its skin (OnAnimationStop unless it had ended) and forgets the callback.
    void start();
    void stop();
    bool isStopped() const { return m_bStopped; }
    // Forgets the callback without telling it (its owner is going away).
    void detachCallback() { m_pCallback = nullptr; }
    void advance(unsigned elapsedMs);

private:
    ref_ptr<AnimData> m_pData;
    uint32_t m_nLoops;
    float m_fSpeed = 1.0f;
    float m_fBlendTime = 0.0f;
    IAnimationCallback* m_pCallback = nullptr;
    bool m_bStarted = false;
    bool m_bPaused = false;
    bool m_bEnded = false;
    bool m_bStopped = false;
    double m_dTime = 0;
    uint32_t m_nPlaysDone = 0;
};

// A new animation of the data; null for null data.
ref_ptr<Animation> CreateAnimation(const ref_ptr<AnimData>& data);

// A skeleton: named bones with offsets from their parents.
class Skeleton : public CReferenced, public CResource {
public:
    struct Bone {
        std::string name;
        int parent;  // index of an earlier bone, -1 for a root
        Vector3 offset;
    };
    explicit Skeleton(const std::string& url) { m_strURL = url; }
    bool loadFromFile();

    const std::string& getName() const { return m_strName; }
    const std::vector<Bone>& getBones() const { return m_vBones; }
    int findBone(const std::string& name) const;
    // The bone's position in the skeleton's space (offsets summed up its chain).
    Vector3 getBonePosition(int index) const;

private:
    std::string m_strName;
    std::vector<Bone> m_vBones;
    std::vector<Vector3> m_vPositions;  // each bone's place, summed at load: a chain costs once
    std::unordered_map<std::string, int> m_mapBoneIndex;
};

// Skeletons by URL (a skeleton file name), loaded once and kept until system_uninit.
class SkeletonManager {
public:
    // Null for an empty URL or a missing or malformed file.
    ref_ptr<Skeleton> getResByUrl(const String& url);
    ref_ptr<Skeleton> getResByUrl(const char* url);
    void clear() { m_mapSkeletons.clear(); }

private:
    std::map<std::string, ref_ptr<Skeleton>> m_mapSkeletons;
};
SkeletonManager* GetSkeletonManager();

// A skeleton instance set on a skin.
class AnimatedSkeleton : public CReferenced {
public:
    explicit AnimatedSkeleton(const ref_ptr<Skeleton>& skeleton) : m_pSkeleton(skeleton) {}
    Skeleton* getSkeleton() const { return m_pSkeleton.get(); }

private:
    ref_ptr<Skeleton> m_pSkeleton;
};
// Null for a null skeleton.
ref_ptr<AnimatedSkeleton> CreateAnimatedSkeleton(const ref_ptr<Skeleton>& skeleton);

}  // namespace zeph
