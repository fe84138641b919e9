// One frame of the overhead display with 200 units on screen (grouping, projection, bars, names,
// floating numbers) beside the submission it cannot go below: the same images and texts, with
// the positions, sizes and texts the frame worked out, handed to the overlay renderer one by one.
// Rounds alternate which side runs first; "ratio" is the median of the frame over the replay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "BenchRounds.h"

#include "core/IniFile.h"
#include "tessaryn_gui.h"
#include "Ludrack/view/HeadTopMgr.h"
#include "units/LocalHero.h"
#include "Ludrack/view/OverlayRender.h"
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
    // The items the overlay got from index first on.
    static std::vector<Tessaryn::OverlayItem> ItemsFrom(size_t first)
    {
        const std::vector<Tessaryn::OverlayItem>& all = Tessaryn::System::getSingleton().getOverlay();
        return std::vector<Tessaryn::OverlayItem>(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
    }
    static size_t OverlaySize() { return Tessaryn::System::getSingleton().getOverlay().size(); }
    // The same images and texts again, through the same renderer, with nothing left to work out.
    static void Replay(const std::vector<Tessaryn::OverlayItem>& items)
    {
        COverlayRender* overlay = COverlayRender::GetInstance();
        for (const Tessaryn::OverlayItem& item : items) {
            const Tessaryn::Rect& a = item.area;
            if (item.kind == Tessaryn::OverlayItem::kImage)
                overlay->DrawImage(item.image, a.left, a.top, a.right - a.left, a.bottom - a.top);
            else if (item.kind == Tessaryn::OverlayItem::kText)
                overlay->DrawText(a.left, a.top, item.colour, item.xScale, item.yScale, item.font.c_str(), item.name.c_str());
        }
    }
    static bool Same(const std::vector<Tessaryn::OverlayItem>& a, const std::vector<Tessaryn::OverlayItem>& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const Tessaryn::Rect &p = a[i].area, &q = b[i].area;
            if (a[i].kind != b[i].kind || a[i].image != b[i].image || a[i].name != b[i].name || a[i].font != b[i].font ||
                a[i].colour != b[i].colour || std::abs(p.left - q.left) > 1e-3f || std::abs(p.top - q.top) > 1e-3f ||
                std::abs(p.right - q.right) > 1e-3f || std::abs(p.bottom - q.bottom) > 1e-3f)
                return false;
        }
        return true;
    }

    CHeadTopMgr* m_pHeadTops = nullptr;
    std::vector<ref_ptr<CPlayer>> m_vUnits;
};

void BM_OverheadFrameBesideSubmission(benchmark::State& state)
{
    OverheadWorld world;
    // The replay gives what the frame gave.
    size_t first = OverheadWorld::OverlaySize();
    world.OverheadFrame();
    std::vector<Tessaryn::OverlayItem> frame = OverheadWorld::ItemsFrom(first);
    first = OverheadWorld::OverlaySize();
    OverheadWorld::Replay(frame);
    if (!OverheadWorld::Same(frame, OverheadWorld::ItemsFrom(first))) {
        state.SkipWithError("the replay does not give the frame's items");
        return;
    }
    zeph::GetSystem()->Show();

    benchrounds::Rounds rounds;
    std::vector<double> items;
    int frames = 0;
    for (auto _ : state) {
        double tFrame = 0, tReplay = 0;
        auto runFrame = [&] {
            const size_t before = OverheadWorld::OverlaySize();
            tFrame = rounds.Time([&] { world.OverheadFrame(); });
            frame = OverheadWorld::ItemsFrom(before);
        };
        // The replay submits the newest frame it has: this round's when the frame ran first.
        auto runReplay = [&] { tReplay = rounds.Time([&] { OverheadWorld::Replay(frame); }); };
        if (rounds.Count() % 2 == 0) {
            runFrame();
            runReplay();
        } else {
            runReplay();
            runFrame();
        }
        rounds.Add(tFrame, tReplay);
        state.SetIterationTime(tFrame);
        items.push_back(static_cast<double>(frame.size()));
        // The next frame's overlay starts empty on the same storage, as a render leaves it.
        zeph::GetSystem()->Show();
        s_uNow += 16;
        // Numbers live a second; new ones keep the frame's load the same.
        if (++frames % 50 == 0) world.AddNumbers();
    }
    rounds.Report(state, "overhead_us", "submission_us", 1e6);
    state.counters["items_per_frame"] = benchrounds::Median(items);
}
BENCHMARK(BM_OverheadFrameBesideSubmission)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
