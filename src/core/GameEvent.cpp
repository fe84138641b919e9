/*
 * Keeps named events in a map that owns them, and fires, replaces or removes them by name.
 */
#include "core/GameEvent.h"

#include "core/TextUtil.h"

GameEventSet::~GameEventSet()
{
    for (auto& entry : m_mapEvents) delete entry.second;
    m_mapEvents.clear();
}

void GameEventSet::fireEvent(String name, ref_ptr<GameEventArgs> args)
{
    auto it = StringMapFind(m_mapEvents, name);
    if (it == m_mapEvents.end() || m_bMuted) return;
    it->second->fire(args);
}

void GameEventSet::addEvent(const String& name, GameEvent* event)
{
    auto it = StringMapFind(m_mapEvents, name);
    // The old entry must go first: emplace() leaves an existing key alone, so the new event would
    // be neither stored nor deleted.
    if (it != m_mapEvents.end()) {
        delete it->second;
        m_mapEvents.erase(it);
    }
    if (event) m_mapEvents.emplace(name, event);
}

bool GameEventSet::hasEvent(const String& name) const
{
    return StringMapFind(m_mapEvents, name) != m_mapEvents.end();
}

std::string IntToStdString(int value) { return FormatString("%d", value); }
