#pragma once
// The units fixture with named effects the skill effect objects can create, and a recorder of
// script events.
#include <initializer_list>
#include <string>

#include "UnitsFixture.h"
#include "support/TestEffects.h"

namespace unitstest {

class SkillEffectsTest : public UnitsTest {
protected:
    void DefineEffects(std::initializer_list<const char*> names) { gctest::DefineTestEffects(m_strWork, names); }
    // The script event's arguments reach rec(tag, ...) through a handler of that name.
    void RecordEvent(int eventId, const std::string& tag);
};

}  // namespace unitstest
