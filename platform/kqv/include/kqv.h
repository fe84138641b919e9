#pragma once
// The navigation library: a walkability mask of the battle map, the lock-step frame clock and
// the walking units, reporting back through IRtsMapCallBack from inside IRtsMap::Tick only.
//
// Mask (the five floats and the nodes handed to IMaskData::LoadMaskData; the mask file's first
// line holds the floats, every further line one node "column row walkable"):
//   origin x, origin y   game units of the grid's lower corner (cell (0, 0) starts there)
//   cell size            game units, above 0
//   columns, rows        whole numbers, 1 to 4096 each, at most 1048576 cells in all
//   nodes                exactly one per cell: {column, row, 1 walkable or 0 blocked}, any order
// A missing, repeated or out-of-range cell, a walkable value other than 0 or 1, or parameters out
// of range make LoadMaskData refuse the data (null and a log line), so a truncated file fails.
//
// Paths run over walkable cells to the eight neighbours, never cutting a blocked corner. Points are
// game units; a path's nodes have z = 0.
//
// Main thread only: nothing here locks.
#include <cstdint>
#include <functional>

struct SRtsNode {
    int nColumn;
    int nRow;
    float fWalkable;
};

class IMaskData {
public:
    // Null (with a log line) when the parameters or nodes do not describe one whole grid.
    static IMaskData* LoadMaskData(float originX, float originY, float cellSize, float columns, float rows,
        const SRtsNode* nodes, unsigned count);

    virtual void GetGrid(unsigned& columns, unsigned& rows, float& cellSize) const = 0;
    virtual void Release() = 0;
    // True when (x, y) lies on a walkable cell; z is not used, the mask being flat.
    virtual bool IsValidPlace(float x, float y, float z) const = 0;
    virtual bool IsWalkableCell(int column, int row) const = 0;
    // Searches a path and keeps it for GetPathNode. Returns its node count: 0 when there is none
    // (a point off the grid or blocked, or no way between them); 1 (the end point) when both points
    // lie in one cell; else the start point, the cells where the path turns and the end point.
    virtual int FindPath(float x1, float y1, float x2, float y2) = 0;
    virtual bool GetPathNode(int index, float& x, float& y, float& z) const = 0;

protected:
    ~IMaskData() = default;
};

// Implemented by the module. Unit ids are 32 bits (frames refuse wider ids); OnUnitMove carries
// them in an int, so ids above 2^31 - 1 arrive negative and read back as unsigned.
class IRtsMapCallBack {
public:
    // A walking unit's position after one lock-step frame, and its heading (radians, from +x).
    virtual void OnUnitMove(int id, float x, float y, float direction, unsigned moveType) = 0;
    // A stop frame, or a walk's arrival (its move type then serves as the stop type).
    virtual void OnUnitStop(unsigned id, float x, float y, float direction, unsigned stopType) = 0;
    virtual void OnUnused1(uint32_t a, uint32_t b, uint32_t c) = 0;  // never called
    virtual void OnNotify(int value) = 0;
    // Lock-step frame number played: the battle clock is number x 50 ms.
    virtual void OnFrame(int frame) = 0;
    // Bytes for the battle server: a whole frame, header included.
    virtual int OnSend(const unsigned char* data, int length) = 0;
    virtual void OnUnused2(uint32_t a, uint32_t b, uint32_t c) = 0;  // never called

protected:
    ~IRtsMapCallBack() = default;
};

// Milliseconds, wrapping at 2^32. An empty clock means timeGetTime.
using KqvClock = std::function<uint32_t()>;

// The bound of the path searches of one Tick, in cells expanded (a cell costs well under a
// microsecond), so that no mask and no number of moves stretches one Tick.
struct KqvSettings {
    // A search that would pass it goes on in the next Tick, and the walks behind it wait their
    // turn; a walking unit stands until its route is found. A point that cannot be reached costs
    // no search.
    unsigned searchCellsPerTick = 1u << 17;
};

class IRtsMap {
public:
    // Both masks and the callback are required. The map walks units over the second mask, so that
    // its searches never overwrite a path the caller found with the first. The masks must outlive
    // the map. Null (with a log line) on a missing argument.
    static IRtsMap* CreateRtsMap(IMaskData* first, IMaskData* second, IRtsMapCallBack* callBack,
        KqvClock clock = {}, KqvSettings settings = {});

    // Last frame number played (0 before the first).
    virtual unsigned GetFrame() const = 0;
    // Buffers one navigation frame (kqv_frames.h), header included. False (with a log line) for a
    // frame that does not parse, a client-to-server frame, or an announcement whose number does
    // not rise.
    virtual bool PushFrame(const unsigned char* frame, unsigned length) = 0;
    // Plays the buffered frames whose time has come, in arrival order. The first announcement
    // played sets the clock's start; each later one is due 50 ms after the one before it, whatever
    // their numbers (a server's jump in numbers holds nothing back), and one not yet due holds
    // back everything behind it. Late announcements are played at once, in order, so the clock
    // catches up. Each played announcement steps every walking unit by one frame (speed x 50 ms
    // along its route; a step that ends the route is reported as a stop), then reports the frame.
    // Moves, stops, notices and clock questions take effect when reached. A move walks to its
    // point, or (with a log line) to the reachable cell nearest to it; a move whose start lies
    // off the mask is refused with a log line. Route searches keep within KqvSettings: a move
    // takes effect when reached, and its unit stands until its route is found.
    virtual void Tick() = 0;
    // Inside a callback the map goes away when the running Tick returns.
    virtual void Release() = 0;
    // Milliseconds from now until the last buffered announcement is due (0 when none waits).
    virtual unsigned GetDelay() const = 0;
    // Places a unit for a game without a server. type, a6 to a8 and the flag are accepted and not
    // used by this map; the reserved arguments are ignored. False for an id beyond 32 bits or a
    // point that is not finite.
    virtual bool AddObject(uint64_t id, int type, float x, float y, float z, int reserved1, int reserved2,
        float a6, float a7, float a8, bool flag, int reserved3) = 0;
    // Forgets the unit and ends its walk; unknown ids are ignored.
    virtual void DelObject(uint64_t id) = 0;
    // Where the map holds the unit: after its last played step, stop or placement.
    virtual bool GetObjectPos(uint64_t id, float& x, float& y) const = 0;
    // Walks a known unit from where the map holds it towards (x, y) at speed (game units per
    // second); z is not used. The walk is set up at once and steps with the announcements played
    // from then on. False for an unknown unit, a unit off the mask, a point or speed not usable.
    virtual bool SeekToPoint(uint64_t id, float x, float y, float z, float speed, unsigned moveType) = 0;
    // For a game without a server: buffers the announcements whose time has come, continuing the
    // numbering, so that the next Tick plays them.
    virtual void LocalStep() = 0;

protected:
    ~IRtsMap() = default;
};
