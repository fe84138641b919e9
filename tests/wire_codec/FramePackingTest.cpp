// Frames of the battle link: packing a wire message, unpacking a received frame, and a script
// table built into a frame the way the scripts' send does it.
#include "CodecFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MsgGeneration.pb.h"
#include "network/CMessageParse.h"
#include "network/MessageCodec.h"
#include "network/NetworkEventArgs.h"
#include "network/message/MsgIdTable.h"
#include "network/message/WireFactory.h"
#include "support/LogCapture.h"

namespace codectest {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the length as given, without checking it against the payload, so a test can build a frame
// whose header disagrees with its bytes. Both header fields go low byte first: id 10008 is 0x2718
// and becomes 18 27.
Bytes Frame(uint16_t length, uint16_t id, const std::string& payload)
{
    Bytes frame(4 + payload.size());
    frame[0] = uint8_t(length & 0xFF);
    frame[1] = uint8_t(length >> 8);
    frame[2] = uint8_t(id & 0xFF);
    frame[3] = uint8_t(id >> 8);
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

Bytes Frame(uint16_t id, const std::string& payload)
{
    // The length counts the four header bytes as well, so a five-byte payload gives 9.
    return Frame(static_cast<uint16_t>(payload.size() + 4), id, payload);
}

MsgDamage DamageHead()
{
    MsgDamage damage;
    damage.set_framenum(1000);
    damage.set_playerid(77);
    damage.set_skill(3);
    damage.set_effect(4);
    return damage;
}

std::string DamagePayload()
{
    MsgDamage damage = DamageHead();
    for (uint32_t target : {11u, 12u}) {
        auto* info = damage.add_targetinfo();
        info->set_idtarget(target);
        // A negative int32 is sign-extended to 64 bits on the wire, so this takes ten varint
        // bytes, long enough to be cut in the middle.
        info->set_power(-300);
        info->set_curlife(500);
    }
    return damage.SerializeAsString();
}

// Registers its own parser as the world parser for the length of each test, because
// NewNetworkEventArgs gives no holder without one.
class FramePacking : public CodecFixture {
protected:
    void SetUp() override
    {
        CodecFixture::SetUp();
        SetWorldMessageParse(&m_parse);
    }
    void TearDown() override
    {
        // The registered parser is a member of this fixture, so the registration is withdrawn
        // before the fixture is destroyed.
        SetWorldMessageParse(nullptr);
        CodecFixture::TearDown();
    }

    // Unpacks the frame into a new holder of the id's message and decodes its payload as "msg".
    ref_ptr<NetworkEventArgs> Receive(const Bytes& frame)
    {
        FrameHeader header;
        EXPECT_TRUE(ReadFrameHeader(frame, header));
        ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(header.id);
        EXPECT_TRUE(args.valid());
        // EXPECT_TRUE records the failure and carries on, so this return keeps the lines below
        // from using a null holder.
        if (!args) return args;
        EXPECT_TRUE(args->Unpack(frame.data(), frame.size()));
        // The table is read from the raw payload bytes, not from the parsed message, which
        // supplies just the type. Unpack leaves the payload at the start of m_buffer with the
        // header stripped, whereas after Pack the buffer starts with the header.
        CMessageParse::PushPayloadTable(L, args->mObject->GetDescriptor(), args->m_buffer, args->GetPayloadSize());
        lua_setglobal(L, "msg");
        return args;
    }

    CMessageParse m_parse;
};

TEST_F(FramePacking, HolderNeedsTheWorldParserAndAKnownId)
{
    ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(1001);
    ASSERT_TRUE(args.valid());
    EXPECT_EQ(args->m_nType, NetworkEventArgs::kType);
    EXPECT_EQ(args->m_nId, 1001);
    EXPECT_EQ(args->mObject->GetDescriptor(), MsgRegister::descriptor());
    args = NewNetworkEventArgs(4042);
    EXPECT_EQ(args->mObject->GetDescriptor(), MsgRegister::descriptor());

    // Taken as a plain pointer to show that a new holder comes with no reference counted. No
    // ref_ptr takes it over here, so the test deletes it by hand.
    NetworkEventArgs* fresh = NewNetworkEventArgs(9999);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->refCount(), 0);
    delete fresh;

    // Unknown ids, ids that are no schema message, and the send-only move request.
    for (uint16_t id : {0, 1004, 1052, 10018, 10022, 10040}) {
        EXPECT_EQ(CreateWireMessage(id), nullptr) << id;
        EXPECT_EQ(NewNetworkEventArgs(id), nullptr) << id;
    }
    SetWorldMessageParse(nullptr);
    // Without a world parser the holder is refused even for a known id, while the bare message can
    // still be created.
    EXPECT_EQ(NewNetworkEventArgs(1001), nullptr);
    EXPECT_NE(CreateWireMessage(1001), nullptr);
}

TEST_F(FramePacking, PackWritesTheFrameOrRefusesOneThatDoesNotFit)
{
    ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(9999);
    ASSERT_TRUE(args->Pack(9999));
    EXPECT_EQ(args->m_nLength, 4);
    EXPECT_EQ(Bytes(args->m_buffer, args->m_buffer + 4), Frame(4, 9999, ""));

    // words alone: tag, two-byte length, text. 1017 letters make 1020 bytes, a full frame.
    args = NewNetworkEventArgs(4048);
    auto* talk = static_cast<MsgTalk*>(args->mObject.get());
    talk->set_words(std::string(1017, 'w'));
    ASSERT_TRUE(args->Pack(4048));
    EXPECT_EQ(args->m_nLength, 1024);
    EXPECT_EQ(Bytes(args->m_buffer, args->m_buffer + 4), Frame(1024, 4048, ""));
    MsgTalk back;
    // Words is the one field set, and a partial parse does not insist on required fields.
    ASSERT_TRUE(back.ParsePartialFromArray(args->m_buffer + 4, 1020));
    EXPECT_EQ(back.words().size(), 1017u);

    // One letter more makes 3 + 1018 + 4 = 1025 bytes. The holder still carries the full frame
    // from before, so the checks show that a refused Pack wipes length and buffer and leaves no
    // old frame to be sent by mistake.
    talk->set_words(std::string(1018, 'w'));
    EXPECT_FALSE(args->Pack(4048));
    EXPECT_EQ(args->m_nLength, 0);
    EXPECT_EQ(Bytes(args->m_buffer, args->m_buffer + sizeof(args->m_buffer)), Bytes(kMaxFrameSize, 0));

    ref_ptr<NetworkEventArgs> empty = new NetworkEventArgs(9999, nullptr);
    EXPECT_FALSE(empty->Pack(9999));
    // The temporary frame lives until the end of the whole statement, so its data stays readable
    // during the call.
    EXPECT_FALSE(empty->Unpack(Frame(9999, "").data(), 4));
}

TEST_F(FramePacking, UnpackRefusesFramesOutsideTheirBounds)
{
    const std::string payload = DamagePayload();
    const Bytes whole = Frame(10008, payload);
    // The 1025-byte frame really has 4 + 1021 bytes behind it, so its refusal cannot come from
    // missing data. The row that is one byte short has a correct header.
    const struct {
        const char* what;
        Bytes frame;
        size_t size;  // readable bytes handed over
    } refused[] = {
        {"length below the header", Frame(3, 10008, payload), whole.size()},
        {"length above 1024", Frame(1025, 10008, std::string(1021, '\0')), 1025},
        {"length beyond the bytes given", whole, whole.size() - 1},
        {"fewer bytes than a header", whole, 3},
    };
    for (const auto& c : refused) {
        ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(10008);
        EXPECT_FALSE(args->Unpack(c.frame.data(), c.size)) << c.what;
    }
    ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(10008);
    EXPECT_FALSE(args->Unpack(nullptr, 100));

    // A bare header is an empty payload; a longer buffer than the frame is fine.
    Bytes bare = Frame(9999, "");
    // The filler is non-zero and lies past the frame's end: the header's length of 4, not the 1024
    // bytes handed over, decides that the payload is empty.
    bare.resize(1024, 0xEE);
    args = NewNetworkEventArgs(9999);
    EXPECT_TRUE(args->Unpack(bare.data(), bare.size()));
    EXPECT_EQ(args->m_nLength, 4);
    EXPECT_EQ(args->GetPayloadSize(), 0);

    args = Receive(whole);
    EXPECT_EQ(args->m_nId, 10008);
    EXPECT_EQ(args->GetPayloadSize(), static_cast<int>(payload.size()));
    EXPECT_EQ(std::memcmp(args->m_buffer, payload.data(), payload.size()), 0);
    EXPECT_EQ(static_cast<MsgDamage*>(args->mObject.get())->targetinfo_size(), 2);
}

TEST_F(FramePacking, PartlyParsingPayloadsAreDeliveredWithWhatWasRead)
{
    const std::string payload = DamagePayload();
    const size_t head = DamageHead().ByteSizeLong();
    // Each target group: start tag, idtarget (2 bytes), power (-300: tag and 10 bytes),
    // curlife (3 bytes), end tag. Cut 3 bytes into the second one's power, the table keeps
    // the first target and the second's id.
    const size_t group = 18;
    // The cut below is counted in bytes, so the test stops here if the encoding has another size
    // than assumed.
    ASSERT_EQ(payload.size(), head + 2 * group);
    // After the first group come the second's start tag (1), its idtarget (2) and 3 bytes of
    // power: the tag and two of the ten varint bytes, so the number breaks off.
    const std::string cut = payload.substr(0, head + group + 1 + 2 + 3);
    ref_ptr<NetworkEventArgs> args = Receive(Frame(10008, cut));
    auto* damage = static_cast<MsgDamage*>(args->mObject.get());
    EXPECT_EQ(damage->framenum(), 1000u);
    EXPECT_EQ(damage->targetinfo(0).power(), -300);
    EXPECT_TRUE(Holds("msg.FrameNum == 1000 and msg.PlayerID == 77 and msg.skill == 3 and msg.effect == 4"));
    EXPECT_TRUE(Holds("msg.targetinfo.nNum == 2 and msg.targetinfo[1].power == -300 and "
                      "msg.targetinfo[1].curlife == 500 and msg.targetinfo[2].idtarget == 12 and "
                      "msg.targetinfo[2].power == nil"));

    // Bytes that are no field at all (wire type 7) end the table where they stand.
    args = Receive(Frame(10008, payload.substr(0, head) + "\x0F\x01\x02" + payload.substr(head)));
    // 0x0F is field number 1 with wire type 7. Both target groups after it are intact but are not
    // reached, so the list stays empty while the head fields read before it remain.
    EXPECT_TRUE(Holds("msg.FrameNum == 1000 and msg.effect == 4 and msg.targetinfo.nNum == 0"));

    // A player record with none of its required fields is still a table, of empty lists only.
    args = Receive(Frame(1014, ""));
    // Holds gets one expression, so the loop sits in a function called on the spot. A scalar that
    // was not sent must be absent; a default value in its place would fail the type test.
    EXPECT_TRUE(Holds("(function() for _, v in pairs(msg) do if type(v) ~= 'table' or v.nNum ~= 0 "
                      "then return false end end return true end)()"));
}

TEST_F(FramePacking, ArbitraryBytesNeverBreakTheDecoder)
{
    // Every prefix of a real payload, and seeded noise, under every received message type.
    const std::string payload = DamagePayload();
    std::vector<std::string> inputs;
    for (size_t n = 0; n <= payload.size(); ++n)
        inputs.push_back(payload.substr(0, n));
    uint32_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        // Sizes go 1, 16, 31 up to 946 bytes; with the header that is at most 950, inside the 1024
        // limit, so Unpack cannot refuse noise for its length.
        std::string noise(1 + i * 15, '\0');
        for (char& c : noise) {
            // A linear congruential step that wraps modulo 2^32. Its low bits repeat after short
            // periods, so the byte is taken from the top; the fixed seed makes a failure repeat in
            // every run.
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        inputs.push_back(noise);
    }
    for (const MsgIdEntry& entry : MsgIdEntries()) {
        // The send-only id has no holder, and the ASSERT below would stop the test on it.
        if (!entry.decodedOnReceipt) continue;
        for (const std::string& bytes : inputs) {
            ref_ptr<NetworkEventArgs> args = NewNetworkEventArgs(entry.id);
            ASSERT_TRUE(args.valid());
            const Bytes frame = Frame(entry.id, bytes);
            EXPECT_TRUE(args->Unpack(frame.data(), frame.size()));
            CMessageParse::PushPayloadTable(L, args->mObject->GetDescriptor(), args->m_buffer,
                                            args->GetPayloadSize());
            // Whatever the bytes, exactly one table is left. The check counts on the stack being
            // cleared after every input.
            ASSERT_EQ(lua_gettop(L), 1) << entry.id;
            ASSERT_TRUE(lua_istable(L, 1));
            lua_settop(L, 0);
        }
    }
}

TEST_F(FramePacking, ScriptTableBecomesAFrame)
{
    // 2^32 + 5 does not fit 32 bits, so it shows that the id keeps its high half on the way. The
    // second entry has just two fields, and the frame is made all the same.
    Push("{FrameNum = 1000, PlayerID = 2^32 + 5, statecontent = {"
         "{action = 2, idstate = 9, interval = 100, power = 5, nParam = 0, wparam = 1, timeleft = 30, idcreator = 8},"
         "{action = 3, idstate = 10}}}");
    ref_ptr<NetworkEventArgs> args;
    ASSERT_EQ(EncodeLuaTableFrame(L, -1, 10009, args), TableFrameResult::Encoded);
    lua_pop(L, 1);
    const Bytes frame(args->m_buffer, args->m_buffer + args->m_nLength);
    FrameHeader header;
    ASSERT_TRUE(ReadFrameHeader(frame, header));
    EXPECT_EQ(header.length, args->m_nLength);
    EXPECT_EQ(header.id, 10009);

    ref_ptr<NetworkEventArgs> received = Receive(frame);
    auto* state = static_cast<MsgState*>(received->mObject.get());
    EXPECT_EQ(state->playerid(), (1ull << 32) + 5);
    ASSERT_EQ(state->statecontent_size(), 2);
    EXPECT_EQ(state->statecontent(0).timeleft(), 30u);
    EXPECT_EQ(state->statecontent(1).idstate(), 10u);
    EXPECT_TRUE(Holds("msg.PlayerID == 2^32 + 5 and msg.statecontent.nNum == 2 and "
                      "msg.statecontent[1].idcreator == 8 and msg.statecontent[2].action == 3"));

    // Messages and groups side by side, as the test message carries them.
    Push("{accountid = {1, 2}, INFO = 'one', etype = {{time = 5}}, wqx = {{pelbo = 'p'}, {pelbo = 'q'}}}");
    // INFO is a repeated field given as a bare string, which is sent as a list of one. The table
    // has no phone, yet the receiver sees an empty list with nNum 0.
    ASSERT_EQ(EncodeLuaTableFrame(L, -1, 9999, args), TableFrameResult::Encoded);
    lua_pop(L, 1);
    Receive(Bytes(args->m_buffer, args->m_buffer + args->m_nLength));
    EXPECT_TRUE(Holds("msg.accountid.nNum == 2 and msg.INFO[1] == 'one' and msg.phone.nNum == 0 and "
                      "msg.etype[1].time == 5 and msg.wqx.nNum == 2 and msg.wqx[2].pelbo == 'q'"));
}

// Holders of table frames are taken again once let go: a frame still held keeps its bytes, and
// every frame starts from a clear buffer with no message.
TEST_F(FramePacking, AHeldTableFrameKeepsItsBytesAndEachStartsClear)
{
    ref_ptr<NetworkEventArgs> first, second;
    Push("{words = string.rep('w', 300)}");
    ASSERT_EQ(EncodeLuaTableFrame(L, -1, 4048, first), TableFrameResult::Encoded);
    // Copied to the end of the buffer, beyond the frame itself, so a stray write behind the frame
    // would show too.
    const Bytes held(first->m_buffer, first->m_buffer + kMaxFrameSize);
    Push("{words = 'short'}");
    ASSERT_EQ(EncodeLuaTableFrame(L, -1, 4048, second), TableFrameResult::Encoded);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(Bytes(first->m_buffer, first->m_buffer + kMaxFrameSize), held);

    second.release();
    first.release();
    // Both tables are still on the stack, the long one at 1 and the short one at 2.
    lua_pushvalue(L, 1);  // the long table
    ASSERT_EQ(EncodeLuaTableFrame(L, -1, 4048, first), TableFrameResult::Encoded);
    ASSERT_EQ(EncodeLuaTableFrame(L, 2, 4048, first), TableFrameResult::Encoded);  // the short one
    // Header, then tag and length byte, then five letters: 11 bytes. The long frame took 4 + 3 +
    // 300 = 307, so in a holder taken again without clearing, letters would remain from byte 11 on
    // and fail the zero check.
    EXPECT_EQ(first->m_nLength, 4 + 2 + 5);
    EXPECT_EQ(first->mObject, nullptr);
    EXPECT_EQ(Bytes(first->m_buffer + first->m_nLength, first->m_buffer + kMaxFrameSize),
              Bytes(kMaxFrameSize - first->m_nLength, 0));
    lua_settop(L, 0);
}

TEST_F(FramePacking, ScriptTableFrameRefusals)
{
    gctest::LogCapture log;
    ref_ptr<NetworkEventArgs> args;

    Push("{words = string.rep('w', 1017)}");
    EXPECT_EQ(EncodeLuaTableFrame(L, -1, 4048, args), TableFrameResult::Encoded);
    EXPECT_EQ(args->m_nLength, 1024);
    lua_pop(L, 1);

    Push("{words = string.rep('w', 1018)}");
    EXPECT_EQ(EncodeLuaTableFrame(L, -1, 4048, args), TableFrameResult::TooLarge);
    // The holder of the full frame from the first call is dropped as well: a refusal leaves args
    // empty, so a caller cannot go on to send the earlier frame.
    EXPECT_FALSE(args.valid());
    EXPECT_EQ(EncodeLuaTableFrame(L, -1, 1004, args), TableFrameResult::UnknownId);
    lua_pop(L, 1);

    Push("{targetinfo = {{idtarget = 1}, 'x'}}");
    EXPECT_EQ(EncodeLuaTableFrame(L, 1, 10008, args), TableFrameResult::ScriptError);
    // On a script error the message is left on the stack above the table, hence two values, and
    // the caller has to pop it.
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, -1), "invalid 'node index' in function 'SetMessageContext'");
    lua_settop(L, 0);

    Push("42");
    EXPECT_EQ(EncodeLuaTableFrame(L, -1, 10008, args), TableFrameResult::NoTable);
    lua_pop(L, 1);

    SetWorldMessageParse(nullptr);
    Push("{}");
    EXPECT_EQ(EncodeLuaTableFrame(L, -1, 10008, args), TableFrameResult::NoParser);
    lua_pop(L, 1);

    const std::string text = log.Text();
    EXPECT_NE(text.find("uType:4048 encoded table exceeds a 1024-byte frame"), std::string::npos) << text;
    EXPECT_NE(text.find("uType:1004 no this type"), std::string::npos) << text;
    EXPECT_NE(text.find("pMsgParse is NULL"), std::string::npos) << text;
}

}  // namespace
}  // namespace codectest
