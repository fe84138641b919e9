#include "Ludrack/shell/SysCB.h"

#include "Ludrack/map/GameData.h"

void CSysCB::OnSystemNotify(int /*notification*/) { GetGameData()->initGameData(); }

CSysCB* GetSysCB()
{
    static CSysCB s_SysCB;
    return &s_SysCB;
}
