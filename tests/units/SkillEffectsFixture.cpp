/*
 * Turns an event into a recorded call by defining a tagged Lua function, then registering it for
 * that event.
 */
#include "SkillEffectsFixture.h"

#include "core/SystemEventMgr.h"

namespace unitstest {

void SkillEffectsTest::RecordEvent(int eventId, const std::string& tag)
{
    const std::string handler = "on_" + tag;
    ASSERT_TRUE(Lua("function " + handler + "(...) rec('" + tag + "', ...) end"));
    SystemEventMgr::Instance()->RegisterHandler(eventId, -1, handler);
}

}  // namespace unitstest
