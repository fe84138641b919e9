#pragma once
// The battle link's received frames: large blocks of received bytes with the frames cut in them
// in place, queued oldest first. The receive thread fills one block at a time and publishes the
// whole frames of each read at once; the main thread hands them out and recycles spent blocks
// into a free list, so a steady stream allocates and frees nothing. Every member function is
// called with the network lock held.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

// One cut frame: where it starts in its block, its length (header included) and its id.
struct FrameSlice {
    uint32_t offset;
    uint16_t length;
    uint16_t id;
};

struct FrameBlock {
    // The longest read; a block always has room for one after its stored bytes.
    static constexpr size_t kReadSize = 100000;
    static constexpr size_t kCapacity = 4 * kReadSize;

    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kCapacity]};
    size_t size = 0;                 // bytes stored from the start
    std::vector<FrameSlice> frames;  // published frames, in stream order
    size_t next = 0;                 // the first frame not handed out yet
    bool queued = false;
    bool sealed = false;  // copies were queued behind it: it takes no more frames
};

class FrameBlockQueue {
public:
    // Spent blocks kept for reuse; more are freed when they come back.
    static constexpr size_t kFreeBlocks = 8;

    FrameBlockQueue() = default;
    FrameBlockQueue(const FrameBlockQueue&) = delete;
    FrameBlockQueue& operator=(const FrameBlockQueue&) = delete;

    // The receive side's block. Only the receive side changes which block it is, so it may read
    // the pointer without the lock.
    FrameBlock* FillBlock() const { return m_pFill; }
    // A new fill block holding the bytes [from, size) of the old one (its partial frame); the
    // old block stays queued while it has frames to hand out and is recycled otherwise.
    FrameBlock* StartFillBlock(size_t from);
    // Appends the fill block's newly cut frames and queues the block with its first frames.
    // A fill block that QueueCopy sealed has its bytes from the first new frame on moved to a
    // fresh fill block, which keeps stream order; the slices and cutEnd (the offset of the
    // first uncut byte) are moved with them. Returns the fill block.
    FrameBlock* Publish(std::vector<FrameSlice>& cut, size_t& cutEnd);
    // Lets go of the fill block and its unpublished bytes: a new stream starts. Its published
    // frames stay queued.
    void DropFillBlock();

    // Appends a copy of a whole frame behind everything queued.
    void QueueCopy(std::span<const uint8_t> frame, uint16_t id);

    // Takes the oldest frame not handed out yet; false when there is none. Its bytes stay
    // readable until EndHandOut, which recycles the blocks spent meanwhile.
    bool TakeNext(FrameSlice& slice, const uint8_t*& bytes);
    void EndHandOut();

    size_t Count() const;
    void Clear();

private:
    std::unique_ptr<FrameBlock> Take();
    void Recycle(std::unique_ptr<FrameBlock> block);
    // Moves bytes [from, size) of the fill block into a fresh fill block.
    void MoveTailToFreshBlock(size_t from);

    std::deque<std::unique_ptr<FrameBlock>> m_queue;
    std::vector<std::unique_ptr<FrameBlock>> m_free;
    std::vector<std::unique_ptr<FrameBlock>> m_spent;
    FrameBlock* m_pFill = nullptr;
    std::unique_ptr<FrameBlock> m_ownFill;  // the fill block until it is queued
};
