/*
 * Takes effects through the callbacks before and after drawing, and checks that fog hides an
 * enemy's effect only for that time. A table varies hero, parent, camp, place and earlier
 * visibility. The fog state, local hero id and player manager are process-wide, so they are set
 * before the callbacks run, and the fog state and players are cleared again.
 */
#include <gtest/gtest.h>

#include "FogFixture.h"
#include "fog/EffectCB.h"
#include "fog/WarfogState.h"
#include "units/LocalHero.h"
#include "units/Player.h"
#include "units/PlayerMgr.h"
#include "zeph.h"

using namespace fogtest;

TEST(EffectInFog, DrawnByCampAndFogAndPutBackAfterwards)
{
    Terrain t = MakeTerrain();
    WarfogSettings settings;
    settings.width = settings.height = kCells;
    SetWarfogState(new WarfogState(t.terrain.get(), settings));
    // 30 lies below the visibility threshold. An effect at x 2.5, y 2.5 falls in cell (2, 2), one
    // at x 8.5 in the fogged cell (8, 2).
    std::vector<uint8_t> grid(kCells * kCells, 30);
    grid[GetWarfogState()->Index(2, 2)] = 255;  // the only visible cell
    GetWarfogState()->TakeResult(grid.data());

    ref_ptr<CPlayer> hero(new CPlayer());
    hero->SetInfo(1044, 1);
    hero->SetID(1);
    CPlayerMgr::GetInstance()->AddPlayer(1, hero.get());
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();

    struct Case {
        const char* name;
        bool hero, underUnit, hasCamp;
        int camp;
        float x;
        bool visibleBefore, drawn;
    };
    const Case cases[] = {
        {"enemy effect in fog", true, false, true, 0, 8.5f, true, false},
        {"enemy effect in sight", true, false, true, 0, 2.5f, true, true},
        {"own effect in fog", true, false, true, 1, 8.5f, true, true},
        {"no hero: every camp", false, false, true, 0, 8.5f, true, true},
        {"below a unit", true, true, true, 0, 8.5f, true, true},
        {"no camp value", true, false, false, 0, 8.5f, true, true},
        {"hidden by its owner", true, false, true, 1, 2.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLocalHeroId(c.hero ? 1 : 0xFFFFFFFFu);
        ref_ptr<zeph::CNode> effect = zeph::CreateNode();
        if (c.underUnit) {
            hero->AddChild(effect.get());
        } else {
            root->AddChild(effect.get());
        }
        if (c.hasCamp) effect->SetUserData("camp", zeph::Any(c.camp));
        effect->SetPos(c.x, 2.5f, 0.0f);
        effect->SetVisible(c.visibleBefore, false);
        GetEffectCB()->OnNodeBeginShow(effect.get());
        EXPECT_EQ(effect->IsVisible(), c.drawn);
        GetEffectCB()->OnNodeEndShow(effect.get());
        // The end call restores the earlier state rather than showing the effect: the last row
        // must stay hidden.
        EXPECT_EQ(effect->IsVisible(), c.visibleBefore);
        effect->GetParent()->RemoveChild(effect.get());
    }
    SetWarfogState(nullptr);
    // The last row left the hero set, so this effect matches the first row and only the missing
    // fog state keeps it drawn.
    ref_ptr<zeph::CNode> effect = zeph::CreateNode();
    root->AddChild(effect.get());
    effect->SetUserData("camp", zeph::Any(0));
    effect->SetPos(8.5f, 2.5f, 0.0f);
    GetEffectCB()->OnNodeBeginShow(effect.get());
    EXPECT_TRUE(effect->IsVisible()) << "no map's fog: left alone";
    root->RemoveChild(effect.get());
    CPlayerMgr::GetInstance()->DelAllPlayers();
}
