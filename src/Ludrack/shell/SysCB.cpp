#include "Ludrack/shell/SysCB.h"

#include "Ludrack/map/GameData.h"
#include "Ludrack/shell/GameShell.h"

void CSysCB::OnSystemNotify(int /*notification*/)
{
    CGameData* data = GetGameData();
    data->initGameData();
    // Without its data the game can never start (the reason is logged): the window closes, so the
    // host ends now rather than after every frame it was asked for.
    if (!data->IsDataReady() && g_hGameWnd) PostMessageA(g_hGameWnd, WM_CLOSE, 0, 0);
}

CSysCB* GetSysCB()
{
    static CSysCB s_SysCB;
    return &s_SysCB;
}
