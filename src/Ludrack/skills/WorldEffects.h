#pragma once
// Small world operations the scripts use: the text test for full-width characters and the
// heading of a ground-plane direction. The world's zoom effect and shader swap are members of
// CGameObj. Main thread only.

// False when the double-byte text holds a full-width symbol (lead byte 0xA3) or the full-width
// space (0xA1 0xA1, or a lone 0xA1 at the end); true otherwise. A null text is true.
bool IsHalfWidthText(const char* text);

// The heading (radians) of the direction from (x1, y1) to (x2, y2) as the effects use it; the
// results are not brought into one range.
float CalcPlaneAngle(float x1, float y1, float x2, float y2);


// The shadow programs the shader swap exchanges.
constexpr const char* kShadowProgram = "dtobjectstdwithshadow.fx";
constexpr const char* kShadowProgramLow = "dtobjectstdwithshadow_low.fx";
