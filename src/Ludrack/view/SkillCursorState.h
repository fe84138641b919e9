#pragma once
// The two values the skill targeting and the cursor share: the camp filter of the hover pick
// and whether the skill cursor is shown (1) so that the hover leaves the cursor alone. The
// cursor controller writes the flag when a cursor file is set; the targeting reads and sets
// both. Main thread only.
struct SkillCursorState {
    int m_nPickCampFilter = 0;
    int m_nSkillCursor = 0;
};

SkillCursorState& GetSkillCursorState();
