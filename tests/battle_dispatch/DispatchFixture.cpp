/*
 * Builds and tears down the surroundings of the dispatch tests: a Lua state with the script
 * functions, the world object, the event channel and a log capture. Its helpers turn payloads or
 * protobuf messages into whole frames and pass them to the world's parser by the same route a
 * drain uses. Scripts run through the fixture record their calls in Lua, where the tests read them
 * back as text.
 */
#include "DispatchFixture.h"

#include <google/protobuf/message.h>

#include "Ludrack/world/GameObj.h"
#include "Ludrack/map/ReplayMgr.h"
#include "Ludrack/ScriptFunc/GameObjClass.h"
#include "script/ScriptBinding.h"
#include "core/SystemEventMgr.h"
#include "network/CMessageParse.h"
#include "support/LuaTestState.h"
#include "units/LocalHero.h"
#include "units/PlayerMgr.h"

// RawFrame(10030, {1, 0, 0, 0}) gives 08 00 2E 27 01 00 00 00: the total length, then the id, each
// low byte first. The length field has 16 bits, so header and payload together must stay below
// 65536 bytes.
std::vector<uint8_t> RawFrame(uint16_t id, std::span<const uint8_t> payload)
{
    const size_t length = payload.size() + 4;
    std::vector<uint8_t> frame(length);
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = static_cast<uint8_t>(length >> 8);
    frame[2] = static_cast<uint8_t>(id);
    frame[3] = static_cast<uint8_t>(id >> 8);
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

std::vector<uint8_t> ProtoFrame(uint16_t id, const google::protobuf::Message& message)
{
    // Partial serialization lets a test build a message whose required fields are not all set.
    const std::string payload = message.SerializePartialAsString();
    return RawFrame(id, std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
}

// Takes the length from the vector and not from the header, so a test can present a frame whose
// header disagrees with its real size. The id is read from bytes 2 and 3, so the frame needs at
// least its header.
NetFrame MakeNetFrame(const std::vector<uint8_t>& frame)
{
    NetFrame item;
    item.length = static_cast<uint16_t>(frame.size());
    item.id = static_cast<uint16_t>(frame[2] | frame[3] << 8);
    item.data = frame.data();
    return item;
}

void DispatchToWorld(const NetFrame& frame)
{
    if (CMessageParse* parse = WorldMessageParse()) parse->ReceiveMessage(&frame);
}

void DispatchFixture::SetUp()
{
    m_pLog = std::make_unique<gctest::LogCapture>();
    SetLocalHeroId(0xFFFFFFFFu);  // an id no test registers: no local hero
    L = luaex_newstate();
    luaL_openlibs(L);
    luaex_open(L);
    SystemEventMgr::Instance()->SetLuaState(L);
    RegisterScriptFunctions(L, &m_holder);
    RegisterCGameObjClass(L);
    luaex_pushusertype(L, CGameObj::Instance(), "CGameObj");
    luaex_setglobal(L, "world");
    // Comes last because it runs Lua code, which needs the finished state.
    ASSERT_TRUE(Run(std::string(gctest::kLuaRecorder) + gctest::kLuaShow)) << m_strError;
}

void DispatchFixture::TearDown()
{
    DestroyReplayMgr();
    // The map belongs to the test body, which has already ended, so it is detached before the
    // world is destroyed.
    if (CGameObj::Exists()) CGameObj::Instance()->m_pRtsMap = nullptr;
    CGameObj::Destroy();
    CPlayerMgr::GetInstance()->DelAllPlayers();
    CPlayerMgr::DestroyInstance();
    DestroyNetworkManager();
    SystemEventMgr::Destroy();
    // Closed only after the world, the network manager and the event manager, which was given this
    // state in SetUp, are gone.
    luaex_close(L);
    L = nullptr;
    m_pLog.reset();
}

bool DispatchFixture::Run(const std::string& code) { return gctest::RunLua(L, code, m_strError); }

std::string DispatchFixture::Eval(const std::string& expression) { return gctest::EvalShown(L, expression, m_strError); }

std::string DispatchFixture::Calls() { return gctest::RecordedCalls(L, m_strError); }

void DispatchFixture::Receive(const std::vector<uint8_t>& frame)
{
    const NetFrame item = MakeNetFrame(frame);
    DispatchToWorld(item);
}

size_t DispatchFixture::Parked() const { return CGameObj::Instance()->m_dequeRawFrames.size(); }
