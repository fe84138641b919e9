// One frame of the overhead display with 200 units on screen (grouping, projection, bars, names,
// floating numbers) beside the bare pass it cannot go below: 200 world-to-screen projections with
// one recorded quad each. Both run in the same iteration; the ratio is reported as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/IniFile.h"
#include "tessaryn_gui.h"
#include "Ludrack/HeadTopMgr.h"
#include "units/LocalHero.h"
#include "Ludrack/OverlayRender.h"
#include "units/PlayerMgr.h"
#include "win32_time.h"
#include "zeph.h"

namespace {

constexpr int kUnits = 200;
constexpr int kHeroes = 10;
DWORD s_uNow = 100000;

struct Img {
    const char* set;
    const char* name;
    float w, h;
};
constexpr Img kImages[] = {
    {"NewBlood", "BloodBox", 124, 30},         {"NewBlood", "BloodBlue", 106, 8},
    {"NewBlood", "BloodRed", 106, 8},          {"NewBlood", "BloodMana", 106, 4},
    {"NewBlood", "BloodParting", 1, 8},        {"NewBlood", "BloodBox_Soldier", 70, 8},
    {"NewBlood", "Blood_SoldierGreen", 60, 6}, {"NewBlood", "Blood_SoldierRed", 60, 6},
    {"NewBlood", "CountDownBlue", 60, 6},      {"NewBlood", "BloodWhite", 106, 8},
    {"NewBlood", "BloodBoxSelf", 22, 22},      {"NewBlood", "BloodBoxEnemy", 22, 22},
    {"NewBlood", "BloodBoxLight", 6, 10},
};

class OverheadWorld {
public:
    OverheadWorld()
    {
        const std::string work = std::filesystem::temp_directory_path().string() + "/overhead_bench/";
        std::filesystem::create_directories(work);
        zeph::system_init(nullptr, 1024, 768, false, nullptr, 1, String(work.c_str()), "bench", nullptr, true, false, 0);
        zeph::GetCamera()->SetPosition(zeph::Vector3(0, 0, 0));
        zeph::GetCamera()->SetDirection(zeph::Vector3(0, 1, 0));
        Win32SetTestClock([] { return s_uNow; });
        Tessaryn::ImagesetManager& sets = Tessaryn::ImagesetManager::getSingleton();
        Tessaryn::Imageset* set = sets.createImagesetNamed("NewBlood");
        for (const Img& i : kImages) set->defineImage(i.name, {0, 0, i.w, i.h}, 0xFFFFFFFFu);
        for (const char* font : {"DejaVuSans-20", "Font-Edge", "Font-12RedBold"})
            Tessaryn::FontManager::getSingleton().createFont(font, 20);
        COverlayRender::GetInstance()->Init();
        m_pHeadTops = CHeadTopMgr::GetInstance();
        m_pHeadTops->LoadHeadTopSettings();
        m_pHeadTops->ReadSettings(IniFile());

        for (int i = 0; i < kUnits; ++i) {
            ref_ptr<CPlayer> unit(new CPlayer());
            unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-1, -1, 0), zeph::Vector3(1, 1, 2)));
            // A grid in front of the camera, all of it on the screen.
            unit->SetPos(zeph::Vector3(static_cast<float>(i % 20 - 10) * 4.0f, 100.0f, static_cast<float>(i / 20 - 5) * 4.0f));
            const bool hero = i < kHeroes;
            unit->SetInfo(2101, hero ? 1 : (i % 10 == 5 ? 6 : 2));
            unit->SetInfo(1044, 1 + i % 2);
            unit->SetInfo(2006, hero ? 1000 : 400);
            unit->SetInfo(2007, hero ? 600 : 250);
            unit->SetInfo(2131, 500);
            unit->SetInfo(2130, 300);
            unit->SetInfo(2029, 7);
            unit->SetStringInfo(1408, "Unit");
            unit->SetID(1000 + i);
            CPlayerMgr::GetInstance()->AddPlayer(1000 + i, unit.get());
            m_vUnits.push_back(unit);
        }
        SetLocalHeroId(1000);
        m_pHeadTops->SetPointedUnitId(1001);
        zeph::GetSystem()->Show();  // the frame's skin list
        TakeOverlay();
        AddNumbers();
    }
    ~OverheadWorld()
    {
        m_vUnits.clear();
        CHeadTopMgr::DestroyInstance();
        COverlayRender::DestroyInstance();
        CPlayerMgr::GetInstance()->DelAllPlayers();
        CPlayerMgr::DestroyInstance();
        SetLocalHeroId(0);
        Win32ClearTestClock();
        zeph::system_uninit();
    }
    void AddNumbers()
    {
        for (const ref_ptr<CPlayer>& unit : m_vUnits) m_pHeadTops->AddImageStringInPlayer(2, unit->GetID(), "123");
    }
    static size_t TakeOverlay() { return Tessaryn::System::getSingleton().takeOverlay().size(); }

    void OverheadFrame()
    {
        m_pHeadTops->DrawHeadTops();
        m_pHeadTops->DrawImageStrings();
        m_pHeadTops->DrawFloatingNumbers();
    }
    void BarePass()
    {
        const zeph::CCamera* camera = zeph::GetCamera();
        COverlayRender* overlay = COverlayRender::GetInstance();
        for (const ref_ptr<CPlayer>& unit : m_vUnits) {
            const zeph::Vector3 screen = camera->WorldToScreen(unit->GetPos());
            overlay->DrawImage(m_pHeadTops->m_pImages[7], screen.x, screen.y, 0, 0);
        }
    }

    CHeadTopMgr* m_pHeadTops = nullptr;
    std::vector<ref_ptr<CPlayer>> m_vUnits;
};

void BM_OverheadFrameBesideBareProjections(benchmark::State& state)
{
    OverheadWorld world;
    using Clock = std::chrono::steady_clock;
    double overheadSeconds = 0, bareSeconds = 0;
    size_t items = 0;
    int frames = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        world.OverheadFrame();
        const Clock::time_point t1 = Clock::now();
        world.BarePass();
        const Clock::time_point t2 = Clock::now();
        overheadSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The next frame's overlay starts empty on the same storage, as a render leaves it.
        items = Tessaryn::System::getSingleton().getOverlay().size();
        zeph::GetSystem()->Show();
        s_uNow += 16;
        // Numbers live a second; new ones keep the frame's load the same.
        if (++frames % 50 == 0) world.AddNumbers();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["overhead_ms"] = overheadSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = bareSeconds > 0 ? overheadSeconds / bareSeconds : 0;
    state.counters["quads_per_frame"] = static_cast<double>(items);
}
BENCHMARK(BM_OverheadFrameBesideBareProjections)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
