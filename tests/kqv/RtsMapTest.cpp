/*
 * Drives a navigation map with packed frames and a hand-set clock, and compares the reports it
 * makes with the expected ones. Frames pushed into the map wait in its buffer until Tick finds
 * them due; Tick then moves the units and calls the Recorder, which keeps each report as an Event.
 * In the fixture, time passes only when a test adds to the shared clock value, so a test pushes,
 * advances the clock, ticks and then reads the events. Most expected positions follow from one
 * rule: a played frame is worth 50 ms of walking, so a speed of 20 covers one unit.
 */
#include "KqvTestMask.h"
#include "kqv_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

namespace {

using namespace kqv;

// Flattens the different callbacks into one shape, so that a single list keeps their order across
// kinds. Fields a callback does not have stay zero, and the wide id holds both the signed and the
// unsigned ids.
struct Event {
    Event(char k, long long i, float px = 0, float py = 0, float d = 0, unsigned t = 0, std::vector<uint8_t> b = {})
        : kind(k), id(i), x(px), y(py), direction(d), type(t), bytes(std::move(b))
    {
    }
    char kind;  // 'm' move, 's' stop, 'n' notify, 'f' frame, 'x' send
    long long id = 0;
    float x = 0, y = 0, direction = 0;
    unsigned type = 0;
    std::vector<uint8_t> bytes;

    // Tests compare events through this text. Floats print with six significant digits, so
    // 1.50000012 and 1.5 count as equal, and a send shows only its length; its bytes have to be
    // examined separately.
    std::string Text() const
    {
        std::ostringstream out;
        out << kind << ' ' << id << ' ' << x << ' ' << y << ' ' << direction << ' ' << type << ' ' << bytes.size();
        return out.str();
    }
};

// Records every report and counts those that arrive outside the test's Tick calls.
class Recorder : public IRtsMapCallBack {
public:
    void OnUnitMove(int id, float x, float y, float direction, unsigned type) override
    {
        Note({ 'm', id, x, y, direction, type });
    }
    void OnUnitStop(unsigned id, float x, float y, float direction, unsigned type) override
    {
        Note({ 's', id, x, y, direction, type });
    }
    void OnUnused1(uint32_t, uint32_t, uint32_t) override { ++unused; }
    void OnNotify(int value) override { Note({ 'n', value }); }
    void OnFrame(int frame) override
    {
        // Noted before the hook runs, so the frame is on record even when the hook releases the
        // map.
        Note({ 'f', frame });
        if (onFrame)
            onFrame(frame);
    }
    int OnSend(const unsigned char* data, int length) override
    {
        // The bytes are copied, so a test can parse them after Tick has returned.
        Note({ 'x', length, 0, 0, 0, 0, std::vector<uint8_t>(data, data + length) });
        return length;
    }
    void OnUnused2(uint32_t, uint32_t, uint32_t) override { ++unused; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const Event& e : events)
            t.push_back(e.Text());
        return t;
    }

    // Raised by the fixture around its Tick calls; a report that arrives while it is down adds to
    // the outside count.
    bool inTick = false;
    int outside = 0;
    int unused = 0;
    std::vector<Event> events;
    // Optional hook for acting on the map from within a callback; left empty, it is skipped.
    std::function<void(int)> onFrame;

private:
    void Note(Event e)
    {
        if (!inTick)
            ++outside;
        events.push_back(std::move(e));
    }
};

// Ten cells by three with nothing blocked, so walks here are straight and their positions can be
// counted out.
const MaskDrawing kOpen { 0, 0, 1, { "..........", "..........", ".........." } };
// Cells of size 1 with column 2 blocked in rows 1 to 3: going from left to right along the middle
// means a detour through row 0 or row 4.
const MaskDrawing kWall { 0, 0, 1,
    {
        ".....",
        "..#..",
        "..#..",
        "..#..",
        ".....",
    } };

class NavMap : public ::testing::Test {
protected:
    // The masks stay the fixture's to release. The clock lambda captures the fixture rather than a
    // value, so the map sees each later change of the time.
    void Make(const MaskDrawing& drawing)
    {
        first = LoadDrawing(drawing);
        second = LoadDrawing(drawing);
        ASSERT_TRUE(first && second);
        map = IRtsMap::CreateRtsMap(first, second, &cb, [this] { return now; });
        ASSERT_NE(map, nullptr);
    }
    // The map goes first because it was built on the two masks. Any of the three can be null,
    // after a failed assertion or when the test has released the map itself. The two counts are
    // checked here, which covers all tests that use this fixture.
    void TearDown() override
    {
        if (map)
            map->Release();
        if (second)
            second->Release();
        if (first)
            first->Release();
        EXPECT_EQ(cb.outside, 0) << "reports outside Tick";
        EXPECT_EQ(cb.unused, 0);
    }
    // Returns the map's verdict, for tests that expect a refusal; the overload below asserts that
    // the frame was taken.
    bool Push(IRtsMap* target, const Frame& f)
    {
        const std::vector<uint8_t> b = PackFrame(f);
        return target->PushFrame(b.data(), static_cast<unsigned>(b.size()));
    }
    void Push(const Frame& f) { ASSERT_TRUE(Push(map, f)); }
    // The flag lives in the recorder, not the map, so it can still be lowered after a callback has
    // released the map.
    void Tick()
    {
        cb.inTick = true;
        map->Tick();
        cb.inTick = false;
    }
    // Returns copies in arrival order, which stay valid when the recorder's list grows or is
    // cleared.
    std::vector<Event> EventsOf(char kind) const
    {
        std::vector<Event> out;
        for (const Event& e : cb.events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    // Milliseconds in 32 bits, so the value may wrap.
    uint32_t now = 1000;
    IMaskData* first = nullptr;
    IMaskData* second = nullptr;
    IRtsMap* map = nullptr;
    Recorder cb;
};

TEST_F(NavMap, ReportsOnlyFromInsideTickInArrivalOrder)
{
    Make(kOpen);
    Push(FrameAnnounce { 1 });
    Push(UnitMove { 5, 0.5f, 0.5f, 3.5f, 0.5f, 20.0f, 0 });  // one cell a frame
    Push(Notify { 7 });
    Push(ClockAsk { 9 });
    Push(FrameAnnounce { 2 });
    Push(UnitStop { 5, 2.0f, 0.5f, 1.0f, 15 });
    // Calls made directly on the map take effect without waiting in the buffer, so unit 8 already
    // walks in frame 1. Unit 5's move was pushed behind frame 1 and takes its first step in frame
    // 2.
    ASSERT_TRUE(map->AddObject(8, 0, 1, 1, 0, 0, 0, 0, 0, 0, false, 0));
    ASSERT_TRUE(map->SeekToPoint(8, 4.5f, 1.0f, 0, 20.0f, 3));
    EXPECT_TRUE(cb.events.empty());

    Tick();  // frame 1 is due at once, frame 2 only 50 ms later
    // Unit 8's step from 1 to 2 precedes frame 1's report. The notice and the clock question
    // follow at once, because what lies between two announcements does not wait for the second.
    ASSERT_EQ(cb.events.size(), 4u);
    EXPECT_EQ(cb.events[0].Text(), Event({ 'm', 8, 2.0f, 1.0f, 0.0f, 3 }).Text());
    EXPECT_EQ(cb.events[1].Text(), Event({ 'f', 1 }).Text());
    EXPECT_EQ(cb.events[2].Text(), Event({ 'n', 7 }).Text());
    ASSERT_EQ(cb.events[3].kind, 'x');
    Frame reply;
    ASSERT_EQ(ParseFrame(cb.events[3].bytes.data(), cb.events[3].bytes.size(), reply), FrameError::None);
    ASSERT_TRUE(std::holds_alternative<ClockReply>(reply));
    EXPECT_EQ(std::get<ClockReply>(reply).token, 9u);
    EXPECT_EQ(std::get<ClockReply>(reply).frame, 1u);
    // Only announcement 2 is still waiting when the question is answered.
    EXPECT_EQ(std::get<ClockReply>(reply).buffered, 1u);

    now += 50;
    Tick();
    const std::vector<std::string> all = cb.Texts();
    // Skips the four events of the first Tick. In frame 2 unit 5 goes from 0.5 to 1.5 and unit 8
    // from 2 to 3, and the stop pushed behind the announcement comes after the frame's own report.
    const std::vector<std::string> rest(all.begin() + 4, all.end());
    EXPECT_EQ(rest, (std::vector<std::string> {
                        Event({ 'm', 5, 1.5f, 0.5f, 0.0f, 0 }).Text(),
                        Event({ 'm', 8, 3.0f, 1.0f, 0.0f, 3 }).Text(),
                        Event({ 'f', 2 }).Text(),
                        Event({ 's', 5, 2.0f, 0.5f, 1.0f, 15 }).Text(),
                    }));
}

TEST_F(NavMap, PlaysOneFrameEvery50msAndReportsTheBufferedDelay)
{
    // This is 256 ms before the wrap: the first 50 ms of steps stay below it and the later 500 ms
    // cross it.
    now = 0xFFFFFF00u;  // the millisecond clock wraps during the test
    Make(kOpen);
    EXPECT_EQ(map->GetDelay(), 0u);
    for (uint32_t f = 10; f <= 13; ++f)
        Push(FrameAnnounce { f });
    // Four announcements span three gaps of 50 ms.
    EXPECT_EQ(map->GetDelay(), 150u);  // the first is due at the next Tick
    EXPECT_EQ(map->GetFrame(), 0u);

    // With frame 10 played at time T, frame 13 is due at T + 150. At T + 49 that leaves 101 ms,
    // and at T + 50 frame 11 plays and 100 ms remain. A second Tick at the same time plays
    // nothing, and by T + 550 both remaining frames are late.
    struct Step {
        uint32_t advance;
        unsigned frame, delay;
    } steps[] = {
        { 0, 10, 150 },   // the first frame starts the clock
        { 49, 10, 101 },  // not yet: frame 13 is due in 101 ms
        { 1, 11, 100 },
        { 0, 11, 100 },
        { 500, 13, 0 },   // late frames are played at once
    };
    for (const Step& s : steps) {
        now += s.advance;
        Tick();
        EXPECT_EQ(map->GetFrame(), s.frame) << "after +" << s.advance;
        EXPECT_EQ(map->GetDelay(), s.delay) << "after +" << s.advance;
    }
    const std::vector<Event> frames = EventsOf('f');
    // Four reports show that frame 12 was played too, although the last step went from 11 straight
    // to 13.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.front().id, 10);
    EXPECT_EQ(frames.back().id, 13);

    // Refused frames leave the buffer as it was.
    EXPECT_FALSE(Push(map, FrameAnnounce { 13 }));
    // A number has to be higher than the last one taken, so both the repeated 13 and the older 2
    // fail.
    EXPECT_FALSE(Push(map, FrameAnnounce { 2 }));
    // A clock reply is what the map itself sends through OnSend, so it is not accepted as input.
    EXPECT_FALSE(Push(map, ClockReply { 1, 2, 3 }));
    const uint8_t shortFrame[] = { 3, 0, 0x2E };
    EXPECT_FALSE(map->PushFrame(shortFrame, 3));
    EXPECT_FALSE(map->PushFrame(nullptr, 8));
    std::vector<uint8_t> lying = PackFrame(FrameAnnounce { 14 });
    lying[0] = 9;
    EXPECT_FALSE(map->PushFrame(lying.data(), static_cast<unsigned>(lying.size())));
    EXPECT_EQ(map->GetDelay(), 0u);
    Push(FrameAnnounce { 20 });  // numbers may skip, as long as they rise
    EXPECT_EQ(map->GetDelay(), 0u);  // late: played at the next Tick
}

TEST_F(NavMap, WalksAroundAnObstacleAtItsSpeedAndStopsAtTheTarget)
{
    Make(kWall);
    const float speed = 10.0f;  // half a cell a frame
    Push(UnitMove { 4, 0.5f, 2.5f, 4.5f, 2.5f, speed, 7 });
    for (uint32_t f = 1; f <= 40; ++f)
        Push(FrameAnnounce { f });
    // The clock moves after each Tick, so the first Tick plays frame 1 at the starting time and
    // each later one plays a single frame.
    for (int i = 0; i < 40; ++i, now += 50)
        Tick();

    const std::vector<Event> moves = EventsOf('m');
    const std::vector<Event> stops = EventsOf('s');
    ASSERT_EQ(stops.size(), 1u);
    // The direction depends on the route taken around the wall, so the event's own value is put in
    // and only the other fields are compared.
    EXPECT_EQ(stops[0].Text(), Event({ 's', 4, 4.5f, 2.5f, stops[0].direction, 7 }).Text());
    // Four units at half a unit a frame make 8 frames, and the detour is longer.
    ASSERT_GE(moves.size(), 8u);  // the straight way alone takes 8 frames
    float x = 0.5f, y = 2.5f;
    for (const Event& m : moves) {
        EXPECT_EQ(m.id, 4);
        EXPECT_EQ(m.type, 7u);
        const float step = std::hypot(m.x - x, m.y - y);
        // The distance is measured straight, so a step that turns a corner within one frame comes
        // out shorter than 0.5. The small margin allows for float rounding.
        EXPECT_LE(step, speed * 0.05f + 1e-4f);
        EXPECT_GT(step, 0.0f);
        EXPECT_TRUE(SegmentWalkable(*first, x, y, m.x, m.y)) << "to " << m.x << ", " << m.y;
        x = m.x;
        y = m.y;
    }
    // The final stretch, from the last move report to the stop, has to clear the wall as well.
    EXPECT_TRUE(SegmentWalkable(*first, x, y, 4.5f, 2.5f));
    float ox = 0, oy = 0;
    ASSERT_TRUE(map->GetObjectPos(4, ox, oy));
    EXPECT_EQ(ox, 4.5f);
    EXPECT_EQ(oy, 2.5f);
    // Each frame's steps come before the frame's own report.
    for (size_t i = 0; i + 1 < cb.events.size(); ++i) {
        // Holds because a single unit walks here; with more of them, one move could follow another
        // before the frame report.
        if (cb.events[i].kind == 'm') {
            EXPECT_EQ(cb.events[i + 1].kind, 'f');
        }
    }
}

TEST_F(NavMap, AStopFrameEndsTheWalkWhereTheServerSays)
{
    Make(kOpen);
    Push(UnitMove { 2, 0.5f, 0.5f, 9.5f, 0.5f, 20.0f, 0 });
    Push(FrameAnnounce { 1 });
    Push(FrameAnnounce { 2 });
    // Two frames bring the unit to 2.5, 0.5. The stop names a point off that line, so ending there
    // shows that the frame's position overrides the walked one.
    Push(UnitStop { 2, 2.75f, 1.25f, 0.3f, 16 });
    for (uint32_t f = 3; f <= 6; ++f)
        Push(FrameAnnounce { f });
    for (int i = 0; i < 6; ++i, now += 50)
        Tick();
    // Frames 3 to 6 still play but bring no further steps.
    EXPECT_EQ(EventsOf('m').size(), 2u);
    ASSERT_EQ(EventsOf('s').size(), 1u);
    EXPECT_EQ(EventsOf('s')[0].Text(), Event({ 's', 2, 2.75f, 1.25f, 0.3f, 16 }).Text());
    EXPECT_EQ(EventsOf('f').size(), 6u);
    float x = 0, y = 0;
    ASSERT_TRUE(map->GetObjectPos(2, x, y));
    EXPECT_EQ(x, 2.75f);
    EXPECT_EQ(y, 1.25f);
}

TEST_F(NavMap, AJumpInFrameNumbersHoldsNothingBack)
{
    Make(kOpen);
    for (uint32_t f : { 1u, 2u, 900u, 901u, 5000u })
        Push(FrameAnnounce { f });
    Tick();
    EXPECT_EQ(map->GetFrame(), 1u);
    // Delay counts announcements, not the distance between their numbers: 4 x 50 ms, although the
    // last number is 4999 above the first.
    EXPECT_EQ(map->GetDelay(), 200u);  // four more, 50 ms apart
    const struct {
        uint32_t frame;
        unsigned delay;
    } steps[] = { { 2, 150 }, { 900, 100 }, { 901, 50 }, { 5000, 0 } };
    for (const auto& step : steps) {
        now += 50;
        Tick();
        EXPECT_EQ(map->GetFrame(), step.frame);
        EXPECT_EQ(map->GetDelay(), step.delay);
    }

    // After a stall every announcement already past its time is played at once, in order.
    for (uint32_t f = 5001; f <= 5004; ++f)
        Push(FrameAnnounce { f });
    now += 1000;
    // The four were due 50 to 200 ms after frame 5000, so all are late before the Tick has played
    // them.
    EXPECT_EQ(map->GetDelay(), 0u);
    Tick();
    EXPECT_EQ(map->GetFrame(), 5004u);
    const std::vector<Event> frames = EventsOf('f');
    // Five frames from the first part and four from the second, which puts 5000 at index 4 and
    // 5004 at index 8.
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[4].id, 5000);
    EXPECT_EQ(frames[8].id, 5004);
}

TEST_F(NavMap, AnUnreachableTargetLeadsToTheNearestReachableCell)
{
    Make({ 0, 0, 1, { "..#.", "..#.", "..#." } });
    struct Case {
        const char* name;
        float toX, toY;
    } cases[] = {
        { "behind the wall", 3.5f, 1.5f },
        { "inside the wall", 2.5f, 1.2f },
        { "off the grid", 1.6f, 9.0f },
    };
    uint64_t unit = 10;
    // Runs on across the cases, since the map refuses numbers that do not rise.
    uint32_t frame = 1;
    for (const Case& c : cases) {
        cb.events.clear();
        Push(UnitMove { unit, 0.5f, 1.5f, c.toX, c.toY, 20.0f, 0 });
        // The nearest reachable cell lies in column 1, at most about 1.4 units away, so at one
        // unit a frame five frames are ample.
        for (int i = 0; i < 5; ++i, now += 50) {
            Push(FrameAnnounce { frame++ });
            Tick();
        }
        const std::vector<Event> stops = EventsOf('s');
        ASSERT_EQ(stops.size(), 1u) << c.name;
        EXPECT_EQ(stops[0].id, static_cast<long long>(unit)) << c.name;
        // The walk ends at a cell's centre, not at the nearest edge of the wall: column 1 gives x
        // 1.5.
        EXPECT_EQ(stops[0].x, 1.5f) << c.name;
        // The first letter picks out "off the grid", whose y of 9 lies below the drawing, so the
        // nearest cell is in row 2, with centre 2.5. The other two targets are in row 1.
        EXPECT_EQ(stops[0].y, c.name[0] == 'o' ? 2.5f : 1.5f) << c.name;
        ++unit;
    }

    // A move that starts off the mask is refused; the frames around it still play.
    cb.events.clear();
    // Push succeeds, as the frame itself is well formed; the move is turned down when it is
    // played, so no unit 20 comes into being.
    Push(UnitMove { 20, -3.0f, 1.5f, 1.5f, 1.5f, 20.0f, 0 });
    Push(FrameAnnounce { frame++ });
    Tick();
    // The counter was raised after use, so the frame just played is one less.
    EXPECT_EQ(cb.Texts(), (std::vector<std::string> { Event({ 'f', frame - 1 }).Text() }));
    float x, y;
    EXPECT_FALSE(map->GetObjectPos(20, x, y));
}

// A big open mask with a walled pocket far from the start: the pocket's point is answered from
// the regions, the walk ends beside the pocket, and a line is logged. With a Tick's searches held
// to a few thousand cells the walk still ends at once, which a search of the million open cells
// for a way in could not.
TEST_F(NavMap, APointInASealedPocketOfABigMaskLeadsBesideThePocket)
{
    MaskDrawing big { 0, 0, 1, std::vector<std::string>(1000, std::string(1000, '.')) };
    // Draws a ring of blocked cells from 900 to 904 in both directions, which leaves a sealed 3 by
    // 3 pocket at 901 to 903.
    for (int i = 900; i <= 904; ++i) {
        big.rows[900][i] = big.rows[904][i] = '#';
        big.rows[i][900] = big.rows[i][904] = '#';
    }
    first = LoadDrawing(big);
    second = LoadDrawing(big);
    ASSERT_TRUE(first && second);
    map = IRtsMap::CreateRtsMap(first, second, &cb, [this] { return now; }, KqvSettings { 4096 });
    ASSERT_NE(map, nullptr);
    // The target is the pocket's centre. The way to the cell beside it is about 22.2 units, so the
    // walk takes two of the three frames.
    Push(UnitMove { 4, 880.5f, 902.5f, 902.5f, 902.5f, 400.0f, 2 });  // 20 units a frame
    for (uint32_t f = 1; f <= 3; ++f, now += 50) {
        Push(FrameAnnounce { f });
        Tick();
    }
    const std::vector<Event> stops = EventsOf('s');
    ASSERT_EQ(stops.size(), 1u);
    // Four cells lie 3 from the point; the tie goes to the lowest row.
    EXPECT_EQ(stops[0].x, 902.5f);
    // The cells just outside the ring have centres at 899.5 and 905.5, each 3 from 902.5; of those
    // four, the one above has the lowest row, 899.
    EXPECT_EQ(stops[0].y, 899.5f);
}

// Route searches keep within a Tick's bound: they go on over the following Ticks, one walk after
// the other, while the frames play on time; the walkers stand meanwhile and still arrive.
TEST_F(NavMap, RouteSearchesSpreadOverTicksWithinTheirBound)
{
    MaskDrawing maze { 0, 0, 1, std::vector<std::string>(40, std::string(40, '.')) };
    for (int r = 0; r < 39; ++r)
        maze.rows[r][20] = '#';  // the way from left to right goes round the wall's end at row 39
    first = LoadDrawing(maze);
    second = LoadDrawing(maze);
    ASSERT_TRUE(first && second);
    // Each side of the wall has 800 or more cells and the only gap is at the far end, so a bound
    // of 300 is used up before a route is found.
    map = IRtsMap::CreateRtsMap(first, second, &cb, [this] { return now; }, KqvSettings { 300 });
    ASSERT_NE(map, nullptr);

    for (uint64_t unit = 1; unit <= 4; ++unit)
        Push(UnitMove { unit, 10.5f, 0.5f + static_cast<float>(unit), 30.5f, 0.5f + static_cast<float>(unit), 200.0f, 0 });
    Push(Notify { 9 });
    Push(FrameAnnounce { 1 });
    Tick();
    // Each search takes several Ticks' worth of cells: nobody walks yet, the rest played.
    EXPECT_EQ(cb.Texts(), (std::vector<std::string> { Event({ 'n', 9 }).Text(), Event({ 'f', 1 }).Text() }));
    // A route is roughly 80 units long and takes about eight frames at 10 units a frame; the
    // remaining frames leave time for the four searches.
    for (uint32_t f = 2; f <= 80; ++f) {
        now += 50;
        Push(FrameAnnounce { f });
        Tick();
    }
    // One report per announcement: the pending searches held no frame back.
    EXPECT_EQ(EventsOf('f').size(), 80u);
    const std::vector<Event> stops = EventsOf('s');
    ASSERT_EQ(stops.size(), 4u);
    for (size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(stops[i].id, static_cast<long long>(i + 1));  // routed, so arriving, in order
        EXPECT_EQ(stops[i].x, 30.5f);
        EXPECT_EQ(stops[i].y, 0.5f + static_cast<float>(stops[i].id));
    }
}

TEST_F(NavMap, FramesFedInRandomChunksGiveTheSameReports)
{
    std::vector<Frame> stream;
    // The fixed seed makes the stream the same in each run of the test.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
    for (uint32_t f = 1; f <= 80; ++f) {
        // Moves come at frames 1, 10, 19 and so on, for ids 0 to 3 in turn, so a unit may get a
        // new order while still walking. Scaling by 0.49 keeps coordinates below 4.9, on the 5 by
        // 5 mask, though they may fall on blocked cells.
        if (f % 9 == 1)
            stream.push_back(UnitMove { f % 4, coordinate(random) * 0.49f, coordinate(random) * 0.49f,
                coordinate(random) * 0.49f, coordinate(random) * 0.49f, 8.0f + static_cast<float>(f % 5), f % 3 });
        if (f % 23 == 0)
            stream.push_back(UnitStop { f % 4, 1.0f, 2.0f, 0.25f, 11 });
        if (f % 31 == 0)
            stream.push_back(Notify { static_cast<int32_t>(f) });
        stream.push_back(FrameAnnounce { f });
    }

    // Builds its own map, masks, clock and recorder, so the two runs share nothing but the stream.
    // Unchunked, the whole stream is pushed before the first Tick; chunked, one to seven frames go
    // in between Ticks.
    auto run = [&](bool chunked) {
        Recorder recorder;
        IMaskData* a = LoadDrawing(kWall);
        IMaskData* b = LoadDrawing(kWall);
        uint32_t clock = 77;
        IRtsMap* m = IRtsMap::CreateRtsMap(a, b, &recorder, [&] { return clock; });
        std::mt19937 chunks(5);
        size_t i = 0;
        recorder.inTick = true;  // this run checks order, not where reports come from
        while (i < stream.size()) {
            const size_t n = chunked ? 1 + chunks() % 7 : stream.size();
            for (size_t k = 0; k < n && i < stream.size(); ++k, ++i)
                EXPECT_TRUE(Push(m, stream[i]));
            m->Tick();
            // Gaps of 0 to 119 ms make some Ticks come too early for the next frame and others
            // late enough for several.
            clock += chunked ? chunks() % 120 : 0;
        }
        // Plays out what is left: 200 Ticks cover 10 seconds, while 80 announcements span 3950 ms.
        for (int t = 0; t < 200; ++t, clock += 50)
            m->Tick();
        EXPECT_EQ(m->GetDelay(), 0u);
        m->Release();
        b->Release();
        a->Release();
        return recorder.Texts();
    };
    const std::vector<std::string> whole = run(false);
    // Keeps the comparison below from passing on two nearly empty lists; the frame reports alone
    // make 80.
    EXPECT_GT(whole.size(), 100u);
    EXPECT_EQ(run(true), whole);
}

TEST_F(NavMap, ReleaseFromInsideACallbackEndsTheTickSafely)
{
    Make(kOpen);
    Push(UnitMove { 1, 0.5f, 0.5f, 9.5f, 0.5f, 20.0f, 0 });
    Push(FrameAnnounce { 1 });
    Push(Notify { 3 });
    Push(FrameAnnounce { 2 });
    cb.onFrame = [this](int) {
        map->Release();
        // Cleared so that TearDown does not release the map a second time.
        map = nullptr;
    };
    now += 500;
    Tick();
    // The notice behind frame 1 would be reported next, so its absence shows that the Tick ended
    // with the release.
    EXPECT_EQ(cb.Texts(), (std::vector<std::string> { Event({ 'm', 1, 1.5f, 0.5f, 0.0f, 0 }).Text(),
                              Event({ 'f', 1 }).Text() }));
}

TEST_F(NavMap, LocalStepKeepsTheClockWithoutAServer)
{
    Make(kOpen);
    ASSERT_TRUE(map->AddObject(3, 1, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, true, 0));
    // This id needs 33 bits, while the callbacks report ids in 32.
    EXPECT_FALSE(map->AddObject(1ull << 32, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, false, 0));
    EXPECT_FALSE(map->AddObject(4, 0, NAN, 0.5f, 0, 0, 0, 0, 0, 0, false, 0));
    EXPECT_FALSE(map->SeekToPoint(99, 1, 1, 0, 20, 0));
    // The unit exists here, so the zero speed is what gets refused; the next line does the same
    // with an infinite target.
    EXPECT_FALSE(map->SeekToPoint(3, 1, 1, 0, 0, 0));
    EXPECT_FALSE(map->SeekToPoint(3, INFINITY, 1, 0, 20, 0));
    ASSERT_TRUE(map->SeekToPoint(3, 2.5f, 0.5f, 0, 20.0f, 0));

    // Stands in for the server by announcing frames itself. The first call announces one frame,
    // due at once.
    map->LocalStep();
    EXPECT_EQ(map->GetDelay(), 0u);  // due now: a game without a server lags nothing
    Tick();
    EXPECT_EQ(cb.Texts(), (std::vector<std::string> { Event({ 'm', 3, 1.5f, 0.5f, 0.0f, 0 }).Text(),
                              Event({ 'f', 1 }).Text() }));
    now += 100;
    // 100 ms have passed, so this announces two frames, 2 and 3. The walk of two units, one of
    // them done in frame 1, ends in frame 2.
    map->LocalStep();
    EXPECT_EQ(map->GetDelay(), 0u);
    Tick();
    EXPECT_EQ(map->GetFrame(), 3u);
    ASSERT_EQ(EventsOf('s').size(), 1u);
    EXPECT_EQ(EventsOf('s')[0].Text(), Event({ 's', 3, 2.5f, 0.5f, 0.0f, 0 }).Text());

    // After a long stall the local clock resumes from the present.
    now += 100000;
    // The stall would be worth 2000 frames, but a single one is announced, number 4.
    map->LocalStep();
    EXPECT_EQ(map->GetDelay(), 0u);
    Tick();
    EXPECT_EQ(map->GetFrame(), 4u);

    map->DelObject(3);
    // Deleting a unit that is already gone does nothing.
    map->DelObject(3);
    float x, y;
    EXPECT_FALSE(map->GetObjectPos(3, x, y));
}

TEST(NavMapCreate, RefusesMissingMasksOrCallback)
{
    const SRtsNode one { 0, 0, 1.0f };
    IMaskData* mask = IMaskData::LoadMaskData(0, 0, 1, 1, 1, &one, 1);
    ASSERT_NE(mask, nullptr);
    Recorder cb;
    // The three refused calls leave the mask usable, as the successful creation below relies on
    // it.
    EXPECT_EQ(IRtsMap::CreateRtsMap(nullptr, mask, &cb), nullptr);
    EXPECT_EQ(IRtsMap::CreateRtsMap(mask, nullptr, &cb), nullptr);
    EXPECT_EQ(IRtsMap::CreateRtsMap(mask, mask, nullptr), nullptr);
    IRtsMap* map = IRtsMap::CreateRtsMap(mask, mask, &cb);  // the real clock when none is given
    ASSERT_NE(map, nullptr);
    map->Release();
    // One load needs one Release, even though the mask was passed for both arguments.
    mask->Release();
}

}  // namespace
