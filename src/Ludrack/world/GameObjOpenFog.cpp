// The world's permanently open fog cells: the points the scripts opened, kept beside the fog
// grid's flags so that a point is opened once and closed only when it was opened here.
#include <algorithm>

#include "Ludrack/world/GameObj.h"
#include "fog/WarfogOpen.h"
#include "fog/WarfogState.h"

void CGameObj::SetMapOpenFogPoint(float x, float y, int mode)
{
    WarfogState* fog = GetWarfogState();
    CWarfogOpen* grid = fog ? fog->Worker() : nullptr;
    if (!grid) return;
    const std::pair<float, float> point(x, y);
    const auto listed = std::find(m_listOpenFogCells.begin(), m_listOpenFogCells.end(), point);
    if (mode == 1) {
        if (listed != m_listOpenFogCells.end() || grid->GetCellFlag(x, y) != 0) return;
        m_listOpenFogCells.push_back(point);
        grid->SetCellFlag(x, y, 1);
    } else if (mode == 0) {
        if (listed == m_listOpenFogCells.end()) return;
        grid->SetCellFlag(x, y, 0);
        m_listOpenFogCells.erase(listed);
    }
}
