/*
 * Hands every caller the same state object, built on the first call.
 */
#include "Ludrack/SkillCursorState.h"

SkillCursorState& GetSkillCursorState()
{
    static SkillCursorState state;
    return state;
}
