#include "Ludrack/SysCB.h"

#include "Ludrack/GameData.h"
#include "Ludrack/GameShell.h"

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
