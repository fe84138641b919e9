#pragma once
// The battle link's received frames: large blocks of received bytes with the frames cut in them
// in place, queued oldest first. The receive thread fills one block at a time, cuts each read's
// frames straight into the block's frame list and queues them at once by moving the list's queued
// end; the main thread hands them out and recycles spent blocks into a free list, so a steady
// stream allocates and frees nothing. Every member function is called with the network lock held.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "network/FrameHeader.h"
#include "network/NetFrame.h"

// One frame of a block's list: its length (header included) and its id. A block's frames lie
// back to back, so a frame starts where the ones before it end.
struct FrameEntry {
    uint16_t length;
    uint16_t id;
};

struct FrameBlock {
    // The longest read; a block always has room for one after its stored bytes.
    static constexpr size_t kReadSize = 100000;
    static constexpr size_t kCapacity = 4 * kReadSize;
    // Every frame holds at least its header, so no block holds more frames than this.
    static constexpr size_t kMaxFrames = kCapacity / kFrameHeaderSize;

    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kCapacity]};
    // Sized once for the most frames the bytes can hold: an entry is written in place. The
    // drain reads the entries, not the frames' bytes.
    std::unique_ptr<FrameEntry[]> frames{new FrameEntry[kMaxFrames]};
    size_t size = 0;  // bytes stored from the start, frame after frame without a gap
    // Entries [next, queued) are queued and not handed out yet; frame next starts at byte nextAt
    // and the queued frames end at byte queuedAt.
    size_t next = 0;
    size_t nextAt = 0;
    size_t queued = 0;
    size_t queuedAt = 0;
    // The receive side's cut while this is its block: entries [queued, cut) are cut and not
    // queued yet, and cutAt is the first byte not cut.
    size_t cut = 0;
    size_t cutAt = 0;
    bool inQueue = false;
    bool sealed = false;  // copies were queued behind it: it takes no more frames

    // Hands out the next queued frame; only while next < queued.
    NetFrame TakeQueued()
    {
        const FrameEntry entry = frames[next++];
        const uint8_t* at = bytes.get() + nextAt;
        nextAt += entry.length;
        return NetFrame{entry.length, entry.id, at};
    }
};

class FrameBlockQueue {
public:
    // Spent blocks kept for reuse; more are freed when they come back.
    static constexpr size_t kFreeBlocks = 8;

    FrameBlockQueue() = default;
    FrameBlockQueue(const FrameBlockQueue&) = delete;
    FrameBlockQueue& operator=(const FrameBlockQueue&) = delete;

    // The receive side's block. Only the receive side changes which block it is, so it may read
    // the pointer without the lock, and it reads into and cuts the block beyond its queued end.
    FrameBlock* FillBlock() const { return m_pFill; }
    // A new fill block holding the old one's frames cut and not queued and its uncut bytes (its
    // partial frame); the old block stays queued while it has frames to hand out and is
    // recycled otherwise.
    FrameBlock* StartFillBlock();
    // Queues the frames cut in the fill block since the last call, without copying them, and
    // queues the block itself with its first frames. A fill block that QueueCopy sealed has its
    // frames not queued and its bytes from their start on moved to a fresh fill block first,
    // which keeps stream order. Returns the fill block.
    FrameBlock* Publish();
    // Lets go of the fill block and its bytes not queued: a new stream starts. Its queued frames
    // stay queued.
    void DropFillBlock();

    // Appends a copy of a whole frame (4 to 1024 bytes) behind everything queued; it is handed
    // out with the given id.
    void QueueCopy(std::span<const uint8_t> frame, uint16_t id);

    // The oldest block with queued frames not handed out yet; null when there is none. The
    // bytes of its frames and of every block spent meanwhile stay readable until EndHandOut,
    // which recycles the spent blocks.
    FrameBlock* NextToHandOut();
    void EndHandOut();

    size_t Count() const;
    void Clear();

private:
    std::unique_ptr<FrameBlock> Take();
    void Recycle(std::unique_ptr<FrameBlock> block);
    // Moves the fill block's frames not queued and its bytes from their start on (with its
    // partial frame) into a fresh fill block; the old block ends where its queued frames end.
    void MoveUnqueuedToFreshBlock();

    std::deque<std::unique_ptr<FrameBlock>> m_queue;
    std::vector<std::unique_ptr<FrameBlock>> m_free;
    std::vector<std::unique_ptr<FrameBlock>> m_spent;
    FrameBlock* m_pFill = nullptr;
    std::unique_ptr<FrameBlock> m_ownFill;  // the fill block while it is not queued
    bool m_bHandingOut = false;             // between the first NextToHandOut and EndHandOut
};
