#pragma once
// Live objects per engine class, for tests that check what a call keeps or lets go: an object of
// a counted class adds one to its class's count while it exists, so that a node counts as a node
// and, if it is one, as an effect too.
namespace zeph {

enum LiveClass {
    LIVE_NODE,
    LIVE_EFFECT,
    LIVE_ENTITY,
    LIVE_SKIN,
    LIVE_ROLE,
    LIVE_TERRAIN,
    LIVE_TEXTURE,
    LIVE_SOUND,
    LIVE_CLASS_COUNT
};

// The objects of the class that exist now.
long LiveObjectCount(LiveClass liveClass);

// A member of each counted class: made, copied and destroyed with its object. Assignment keeps
// the count, as it makes no object.
class LiveMark {
public:
    explicit LiveMark(LiveClass liveClass);
    LiveMark(const LiveMark& other);
    LiveMark& operator=(const LiveMark&) { return *this; }
    ~LiveMark();

private:
    LiveClass m_eClass;
};

}  // namespace zeph
