#pragma once
// The battle link's received frames: large blocks of received bytes with the frames cut in them
// in place, queued oldest first. The receive thread fills one block at a time, cuts each read's
// frames where they lie and queues them at once by moving the block's queued end; the main thread
// hands them out and recycles spent blocks into a free list, so a steady stream allocates and
// frees nothing. Every member function is called with the network lock held.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "network/FrameHeader.h"
#include "network/NetFrame.h"

struct FrameBlock {
    // The longest read; a block always has room for one after its stored bytes.
    static constexpr size_t kReadSize = 100000;
    static constexpr size_t kCapacity = 4 * kReadSize;
    // In front of each copy: the length and id it was queued with, as a frame header is written.
    static constexpr size_t kCopyPrefixSize = kFrameHeaderSize;

    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kCapacity]};
    size_t size = 0;  // bytes stored from the start
    // Its frames lie back to back from byte 0, each header telling where the next one starts, so
    // these cursors are the whole frame list. Queued frames run from next (the first not handed
    // out yet) to queuedEnd.
    size_t next = 0;
    size_t queuedEnd = 0;
    size_t queuedCount = 0;  // queued frames not handed out yet
    // The receive side's cut while this is its block: the frames from queuedEnd to cutEnd, cutCount
    // of them, are cut and not queued yet.
    size_t cutEnd = 0;
    size_t cutCount = 0;
    bool queued = false;
    bool sealed = false;  // copies were queued behind it: it takes no more frames
    // Holds copies, each handed out with the length and id in front of it.
    bool copies = false;

    // Hands out the next queued frame; only while next < queuedEnd. A cut frame's header was
    // checked when it was cut.
    NetFrame TakeQueued()
    {
        const uint8_t* at = bytes.get() + next;
        FrameHeader header;
        ReadFrameHeader(std::span<const uint8_t>(at, queuedEnd - next), header);
        --queuedCount;
        if (copies) {
            next += kCopyPrefixSize + header.length;
            return NetFrame{header.length, header.id, at + kCopyPrefixSize};
        }
        next += header.length;
        return NetFrame{header.length, header.id, at};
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
    // bytes from its queued end on moved to a fresh fill block first, which keeps stream order.
    // Returns the fill block.
    FrameBlock* Publish();
    // Lets go of the fill block and its bytes not queued: a new stream starts. Its queued frames
    // stay queued.
    void DropFillBlock();

    // Appends a copy of a whole frame behind everything queued; it is handed out with the given
    // id and the span's length (4 to 1024).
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
    // Moves the fill block's bytes from its queued end on (its frames cut and not queued, and
    // its partial frame) into a fresh fill block.
    void MoveUnqueuedToFreshBlock();

    std::deque<std::unique_ptr<FrameBlock>> m_queue;
    std::vector<std::unique_ptr<FrameBlock>> m_free;
    std::vector<std::unique_ptr<FrameBlock>> m_spent;
    FrameBlock* m_pFill = nullptr;
    std::unique_ptr<FrameBlock> m_ownFill;  // the fill block while it is not queued
    bool m_bHandingOut = false;             // between the first NextToHandOut and EndHandOut
};
