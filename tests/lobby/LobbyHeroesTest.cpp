// Heroes, skins, talents and nameplates as the scripts see them: value orders, lists carried
// by one event, and the cap on what one event carries.
#include "LobbyFeatureFixture.h"
#include "lobby/LobbyEvents.h"
#include "support/LogCapture.h"

namespace {
using qlob::IZorvUserHandler;
}  // namespace

TEST_F(LobbyFeatureFixture, HeroResultsCarryTheirValuesInTheirOrders)
{
    // 20083 carries the first and third value of each record after the count: {1,2,3,4} gives 1:3,
    // and {5,6,0xFFFFFFFF,8} gives 5:-1.
    const qlob::SFourValues records[] = {{1, 2, 3, 4}, {5, 6, 0xFFFFFFFFu, 8}};
    const uint32_t values[] = {7, 8, 9};
    // With a null array, 20083 and 20101 still fire and tell a count of 0 instead of the count
    // they were given, while 20087, which fires once per value, stays silent. 20091 and 20092 come
    // from one result and both fire even when empty.
    ExpectRows({
        {"20083 empty", [&](IZorvUserHandler& h) { h.OnEvent20083(records, 0); }, "20083:0"},
        {"20083 two", [&](IZorvUserHandler& h) { h.OnEvent20083(records, 2); }, "20083:2:1:3:5:-1"},
        {"20083 counts what it sent", [](IZorvUserHandler& h) { h.OnEvent20083(nullptr, 2); }, "20083:0"},
        {"20101 three", [&](IZorvUserHandler& h) { h.OnEvent20101(values, 3); }, "20101:3:7:8:9"},
        {"20101 missing with a count", [](IZorvUserHandler& h) { h.OnEvent20101(nullptr, 3); }, "20101:0"},
        {"20087 one per value", [&](IZorvUserHandler& h) { h.OnEvent20087(values, 2); }, "20087:7 20087:8"},
        {"20087 missing", [](IZorvUserHandler& h) { h.OnEvent20087(nullptr, 2); }, ""},
        {"20091 and 20092 empty", [](IZorvUserHandler& h) { h.OnEvent20091(nullptr, 0, nullptr, 5); },
         "20091 20092"},
        {"20091 and 20092", [&](IZorvUserHandler& h) { h.OnEvent20091(values, 1, values + 1, 2); },
         "20091:7 20092:8:9"},
        {"20084 swapped", [](IZorvUserHandler& h) { h.OnEvent20084(1, 2); }, "20084:2:1"},
        {"20085 rotated", [](IZorvUserHandler& h) { h.OnEvent20085(1, 2, 3); }, "20085:3:1:2"},
        {"forwards", [](IZorvUserHandler& h) {
             h.OnEvent20102(1, 2);
             h.OnEvent20097(3);
             h.OnEvent20088(4, 5, 6);
             h.OnEvent20089(7, 8);
             h.OnEvent20090(9, 10);
             h.OnEvent20093(11, 12);
             h.OnEvent20094(13, 14);
         },
         "20102:1:2 20097:3 20088:4:5:6 20089:7:8 20090:9:10 20093:11:12 20094:13:14"},
    });
}

TEST_F(LobbyFeatureFixture, AnEventWithOneArgumentPerServerValueIsCutNotDropped)
{
    // Ten values more than an event may carry, all 1, so that the recorded text has a length that
    // can be computed.
    const std::vector<uint32_t> values(lobbyevent::kMaxEventArgs + 10, 1);
    const std::vector<qlob::SFourValues> records(lobbyevent::kMaxEventArgs, qlob::SFourValues{1, 2, 3, 4});
    gctest::LogCapture log;
    Deliver([&](IZorvUserHandler& h) { h.OnEvent20170(values.data(), static_cast<int32_t>(values.size())); });
    // "20170:" is 6 characters, followed by 4000 digits with 3999 colons between them: 6 + 2 *
    // 4000 - 1 = 8005. The "or ''" keeps the length operator from raising when nothing was
    // recorded.
    EXPECT_EQ(Shown("#calls, #(calls[1] or '')"), "n=2:1:" + std::to_string(6 + 2 * lobbyevent::kMaxEventArgs - 1));
    // Empties the recorder, so that calls[1] below is the 20083 event.
    Calls();
    Deliver([&](IZorvUserHandler& h) { h.OnEvent20083(records.data(), static_cast<int32_t>(records.size())); });
    // The count first, then as many pairs as fit: the count says how many came.
    const size_t pairs = (lobbyevent::kMaxEventArgs - 1) / 2;
    // The count takes one of the 4000 places, leaving 3999 for pairs: 1999 fit, and one more would
    // need 4001 arguments.
    EXPECT_EQ(Shown("#calls, calls[1]:match('^%d+:%d+')"), "n=2:1:20083:" + std::to_string(pairs));
    const std::string text = log.Text();
    EXPECT_NE(text.find("lobby event 20170 carries 4000 of 4010 entries"), std::string::npos) << text;
    // The log counts records here, not arguments, hence 1999 of 4000.
    EXPECT_NE(text.find("lobby event 20083 carries 1999 of 4000 entries"), std::string::npos) << text;
}
