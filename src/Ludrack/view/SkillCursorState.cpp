/*
 * Keeps one shared state, built on the first call.
 */
#include "Ludrack/view/SkillCursorState.h"

SkillCursorState& GetSkillCursorState()
{
    static SkillCursorState state;
    return state;
}
