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
    block->size = 0;
    block->next = 0;
    block->nextAt = 0;
    block->queued = 0;
    block->queuedAt = 0;
    block->cut = 0;
    block->cutAt = 0;
    block->inQueue = false;
    block->sealed = false;
    m_free.push_back(std::move(block));
}

void FrameBlockQueue::MoveUnqueuedToFreshBlock()
{
    std::unique_ptr<FrameBlock> fresh = Take();
    if (FrameBlock* old = m_pFill) {
        const size_t from = old->queuedAt;
        fresh->size = old->size - from;
        std::memcpy(fresh->bytes.get(), old->bytes.get() + from, fresh->size);
        for (size_t n = old->queued; n < old->cut; ++n)
            fresh->frames[fresh->cut++] = old->frames[n];
        fresh->cutAt = old->cutAt - from;
        // Copies may follow its queued frames: they must lie back to back.
        old->size = old->cutAt = from;
        old->cut = old->queued;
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
    if (!m_pFill || m_pFill->cut == m_pFill->queued)
        return m_pFill;
    if (m_pFill->sealed)
        MoveUnqueuedToFreshBlock();
    FrameBlock* block = m_pFill;
    block->queued = block->cut;
    block->queuedAt = block->cutAt;
    if (!block->inQueue) {
        block->inQueue = true;
        m_queue.push_back(std::move(m_ownFill));
    }
    return block;
}

void FrameBlockQueue::DropFillBlock()
{
    if (m_ownFill) {
        Recycle(std::move(m_ownFill));
    } else if (m_pFill) {
        // Queued: copies may follow its queued frames, so what was not queued goes.
        m_pFill->size = m_pFill->cutAt = m_pFill->queuedAt;
        m_pFill->cut = m_pFill->queued;
    }
    m_pFill = nullptr;
}

void FrameBlockQueue::QueueCopy(std::span<const uint8_t> frame, uint16_t id)
{
    FrameBlock* last = m_queue.empty() ? nullptr : m_queue.back().get();
    // The fill block's free room belongs to the receive side; copies go into a block of their own.
    if (!last || last == m_pFill || last->size + frame.size() > FrameBlock::kCapacity) {
        if (last && last == m_pFill)
            last->sealed = true;
        std::unique_ptr<FrameBlock> block = Take();
        block->inQueue = true;
        last = block.get();
        m_queue.push_back(std::move(block));
    }
    std::memcpy(last->bytes.get() + last->size, frame.data(), frame.size());
    last->frames[last->queued++] = {static_cast<uint16_t>(frame.size()), id};
    last->size += frame.size();
    last->cut = last->queued;
    last->queuedAt = last->cutAt = last->size;
}

FrameBlock* FrameBlockQueue::NextToHandOut()
{
    m_bHandingOut = true;
    while (!m_queue.empty()) {
        FrameBlock* block = m_queue.front().get();
        if (block->next < block->queued)
            return block;
        if (block == m_pFill) {
            if (!block->sealed)
                return nullptr;  // the receive side adds its next frames to this block
            // Copies wait behind it; it stays the receive side's until that moves on.
            block->inQueue = false;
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
    m_bHandingOut = false;
    for (std::unique_ptr<FrameBlock>& block : m_spent)
        Recycle(std::move(block));
    m_spent.clear();
}

size_t FrameBlockQueue::Count() const
{
    size_t n = 0;
    for (const std::unique_ptr<FrameBlock>& block : m_queue)
        n += block->queued - block->next;
    return n;
}

void FrameBlockQueue::Clear()
{
    m_queue.clear();
    m_spent.clear();
    m_free.clear();
    m_ownFill.reset();
    m_pFill = nullptr;
    m_bHandingOut = false;
}
