/*
 * Passes each block between the free list, m_ownFill, the queue and the spent list, with one owner
 * at a time. Publish moves a new fill block from m_ownFill into the queue, while m_pFill goes on
 * pointing at it so that later frames need only a cursor change. NextToHandOut sets used-up blocks
 * aside in m_spent, and EndHandOut must follow to bring them back for reuse.
 */
#include "network/FrameBlocks.h"

#include <cstring>

std::unique_ptr<FrameBlock> FrameBlockQueue::Take()
{
    if (m_free.empty())
        return std::make_unique<FrameBlock>();
    std::unique_ptr<FrameBlock> block = std::move(m_free.back());
    m_free.pop_back();
    return block;
}

void FrameBlockQueue::Recycle(std::unique_ptr<FrameBlock> block)
{
    if (!block)
        return;
    if (m_bHandingOut) {
        // Frames of it may have been handed out in the running drain.
        m_spent.push_back(std::move(block));
        return;
    }
    if (m_free.size() >= kFreeBlocks)
        return;
    // Only cursors and flags are reset; the old bytes stay until they are overwritten.
    block->size = 0;
    block->next = 0;
    block->queuedEnd = 0;
    block->queuedCount = 0;
    block->cutEnd = 0;
    block->cutCount = 0;
    block->queued = false;
    block->sealed = false;
    block->copies = false;
    m_free.push_back(std::move(block));
}

void FrameBlockQueue::MoveUnqueuedToFreshBlock()
{
    std::unique_ptr<FrameBlock> fresh = Take();
    if (FrameBlock* old = m_pFill) {
        // With queuedEnd 600, cutEnd 900 and size 1000, the fresh block gets 400 bytes and a
        // cutEnd of 300, counted from its own start.
        const size_t from = old->queuedEnd;
        fresh->size = old->size - from;
        std::memcpy(fresh->bytes.get(), old->bytes.get() + from, fresh->size);
        fresh->cutEnd = old->cutEnd - from;
        fresh->cutCount = old->cutCount;
        old->cutEnd = from;
        old->cutCount = 0;
    }
    if (m_ownFill)
        Recycle(std::move(m_ownFill));  // not queued: nothing of it waits to be handed out
    m_pFill = fresh.get();
    m_ownFill = std::move(fresh);
}

FrameBlock* FrameBlockQueue::StartFillBlock()
{
    MoveUnqueuedToFreshBlock();
    return m_pFill;
}

FrameBlock* FrameBlockQueue::Publish()
{
    if (!m_pFill || m_pFill->cutCount == 0)
        return m_pFill;
    if (m_pFill->sealed)
        MoveUnqueuedToFreshBlock();
    // Read after the move above, which may have replaced m_pFill.
    FrameBlock* block = m_pFill;
    block->queuedEnd = block->cutEnd;
    block->queuedCount += block->cutCount;
    block->cutCount = 0;
    if (!block->queued) {
        block->queued = true;
        m_queue.push_back(std::move(m_ownFill));
    }
    return block;
}

void FrameBlockQueue::DropFillBlock()
{
    // When the fill block is queued, m_ownFill is empty and the queue keeps the block alive.
    if (m_ownFill)
        Recycle(std::move(m_ownFill));
    m_pFill = nullptr;
}

void FrameBlockQueue::QueueCopy(std::span<const uint8_t> frame, uint16_t id)
{
    FrameBlock* last = m_queue.empty() ? nullptr : m_queue.back().get();
    // A 20-byte frame takes 24 bytes: the prefix carries the queued id, and the frame's own header
    // stays as given.
    const size_t entry = FrameBlock::kCopyPrefixSize + frame.size();
    // Copies go into blocks of their own: the fill block's free room belongs to the receive side,
    // and a cut block's frames are read by their own headers.
    if (!last || !last->copies || last->size + entry > FrameBlock::kCapacity) {
        if (last && last == m_pFill)
            last->sealed = true;
        std::unique_ptr<FrameBlock> block = Take();
        block->queued = true;
        block->copies = true;
        last = block.get();
        m_queue.push_back(std::move(block));
    }
    uint8_t* at = last->bytes.get() + last->size;
    WriteFrameHeader(std::span<uint8_t>(at, FrameBlock::kCopyPrefixSize),
                     FrameHeader{static_cast<uint16_t>(frame.size()), id});
    std::memcpy(at + FrameBlock::kCopyPrefixSize, frame.data(), frame.size());
    last->size += entry;
    last->queuedEnd = last->cutEnd = last->size;
    ++last->queuedCount;
}

FrameBlock* FrameBlockQueue::NextToHandOut()
{
    // Stays set even when null is returned, so EndHandOut is still needed then; without it,
    // recycled blocks pile up in m_spent.
    m_bHandingOut = true;
    while (!m_queue.empty()) {
        FrameBlock* block = m_queue.front().get();
        if (block->next < block->queuedEnd)
            return block;
        if (block == m_pFill) {
            if (!block->sealed)
                return nullptr;  // the receive side adds its next frames to this block
            // Copies wait behind it; it stays the receive side's until that moves on.
            block->queued = false;
            m_ownFill = std::move(m_queue.front());
            m_queue.pop_front();
            continue;
        }
        m_spent.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return nullptr;
}

void FrameBlockQueue::EndHandOut()
{
    // Must come before the loop: otherwise Recycle would append to m_spent while it is being
    // walked.
    m_bHandingOut = false;
    for (std::unique_ptr<FrameBlock>& block : m_spent)
        Recycle(std::move(block));
    m_spent.clear();
}

size_t FrameBlockQueue::Count() const
{
    size_t n = 0;
    for (const std::unique_ptr<FrameBlock>& block : m_queue)
        n += block->queuedCount;
    return n;
}

// Frees spent blocks too, so frames handed out earlier must no longer be read.
void FrameBlockQueue::Clear()
{
    m_queue.clear();
    m_spent.clear();
    m_free.clear();
    m_ownFill.reset();
    m_pFill = nullptr;
    m_bHandingOut = false;
}
