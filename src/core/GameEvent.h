#pragma once
// Named game events fired with a reference-counted argument object.
#include <string>

#include "core/StringMap.h"
#include "types/EngineString.h"
#include "types/Referenced.h"

class GameEventArgs : public CReferenced {
public:
    explicit GameEventArgs(int type) : m_nType(type) {}

    int m_nHandled = 0;  // kept at 0 by every sender in this module
    int m_nType;         // which derived argument class this is
};

// One named event of a set; the set owns it.
class GameEvent {
public:
    virtual ~GameEvent() = default;
    virtual void fire(ref_ptr<GameEventArgs> args) = 0;
};

class GameEventSet {
public:
    GameEventSet() = default;
    GameEventSet(const GameEventSet&) = delete;
    GameEventSet& operator=(const GameEventSet&) = delete;
    // Deletes every event object.
    virtual ~GameEventSet();

    // Fires the named event with a new reference to args unless the name is unknown or the set
    // is muted; the caller's reference is released on return either way.
    virtual void fireEvent(String name, ref_ptr<GameEventArgs> args);

    // Takes ownership of the event; one already under the name is deleted first. Null removes.
    void addEvent(const String& name, GameEvent* event);
    bool hasEvent(const String& name) const;

    void setMuted(bool muted) { m_bMuted = muted; }
    bool isMuted() const { return m_bMuted; }

private:
    StringMap<GameEvent*> m_mapEvents;
    bool m_bMuted = false;
};

// The value formatted with "%d".
std::string IntToStdString(int value);
