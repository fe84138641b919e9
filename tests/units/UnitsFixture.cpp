#include "UnitsFixture.h"

#include <filesystem>
#include <fstream>

#include "Ludrack/CameraCtrl.h"
#include "Ludrack/CursorHover.h"
#include "Ludrack/GameObj.h"
#include "Ludrack/GameShell.h"
#include "Ludrack/RoleInfoMgr.h"
#include "core/SystemEventMgr.h"
#include "units/EffectConfig.h"
#include "units/LocalHero.h"
#include "units/RoleModelConfig.h"

namespace unitstest {

namespace {

ref_ptr<FileMemStream> StreamOf(const std::map<std::string, std::string>& files, const char* name)
{
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    ref_ptr<FileMemStream> stream = FileMemStream::Create(static_cast<int>(it->second.size()));
    if (!stream) return nullptr;
    if (!it->second.empty()) stream->Write(static_cast<int>(it->second.size()), it->second.data());
    stream->Rewind();
    return stream;
}

// The stored ids never go back to 0; one that no test registers stands for "none".
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;

}  // namespace

std::map<std::string, std::string>& ModelFiles()
{
    static std::map<std::string, std::string> files;
    return files;
}

ref_ptr<FileMemStream> ReadModelFile(const char* name) { return StreamOf(ModelFiles(), name); }

void UnitsTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_strWork = std::string(GC_BINARY_DIR) + "/units_work/" + info->test_suite_name() + "_" + info->name() + "/";
    std::filesystem::remove_all(m_strWork);
    std::filesystem::create_directories(m_strWork);
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));

    SetWorkFolder(String(m_strWork.c_str()));
    ModelFiles().clear();
    SetLocalHeroId(kNoUnit);
    SetControlPlayerId(kNoUnit);
    SetHoveredUnitId(0);

    L = luaex_newstate();
    luaL_openlibs(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    ASSERT_TRUE(Lua("calls = {}\n"
                    "function rec(tag, ...)\n"
                    "  local parts = {tostring(tag)}\n"
                    "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
                    "  calls[#calls + 1] = table.concat(parts, ':')\n"
                    "end\n"));
}

void UnitsTest::TearDown()
{
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    CRoleModelConfig::DestroyInstance();
    DestroyEffectConfig();
    DestroyRoleInfoMgr();
    DestroyCameraCtrl();
    CGameObj::Destroy();
    SetHoveredUnitId(0);
    g_hGameWnd = nullptr;
    SystemEventMgr::Destroy();
    luaex_close(L);
    L = nullptr;
    zeph::system_uninit();
    SetWorkFolder(String());
}

void UnitsTest::WriteIni(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = m_strWork + "data/game/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void UnitsTest::RemoveIni(const std::string& name) const { std::filesystem::remove(m_strWork + "data/game/" + name); }

bool UnitsTest::Lua(const std::string& code)
{
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

std::string UnitsTest::Calls()
{
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "concat");
    lua_getglobal(L, "calls");
    lua_pushstring(L, " ");
    lua_call(L, 2, 1);
    size_t length = 0;
    const char* data = lua_tolstring(L, -1, &length);
    std::string text = data ? std::string(data, length) : "";
    lua_pop(L, 2);
    return text;
}

ref_ptr<CPlayer> UnitsTest::AddUnit(uint64_t id, float x, float y, float halfSize, int life, int camp)
{
    ref_ptr<CPlayer> unit(new CPlayer());
    unit->SetBoundingBox(zeph::AxisAlignedBox(zeph::Vector3(-halfSize, -halfSize, 0), zeph::Vector3(halfSize, halfSize, 2)));
    unit->SetPos(x, y, 0);
    unit->SetInfo(2007, life);
    unit->SetInfo(1044, camp);
    unit->SetID(id);
    CPlayerMgr::GetInstance()->AddPlayer(id, unit.get());
    return unit;
}

void UnitsTest::Frame(unsigned int ms) { zeph::GetSystem()->Process(ms); }

}  // namespace unitstest
