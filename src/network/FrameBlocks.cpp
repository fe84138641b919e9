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
    if (!block || m_free.size() >= kFreeBlocks)
        return;
    block->size = 0;
    block->frames.clear();  // keeps its capacity for the next stream
    block->next = 0;
    block->queued = false;
    block->sealed = false;
    m_free.push_back(std::move(block));
}

void FrameBlockQueue::MoveTailToFreshBlock(size_t from)
{
    std::unique_ptr<FrameBlock> fresh = Take();
    if (m_pFill && from < m_pFill->size) {
        fresh->size = m_pFill->size - from;
        std::memcpy(fresh->bytes.get(), m_pFill->bytes.get() + from, fresh->size);
    }
    if (m_ownFill)
        Recycle(std::move(m_ownFill));  // never queued: nothing of it is handed out
    m_pFill = fresh.get();
    m_ownFill = std::move(fresh);
}

FrameBlock* FrameBlockQueue::StartFillBlock(size_t from)
{
    MoveTailToFreshBlock(from);
    return m_pFill;
}

FrameBlock* FrameBlockQueue::Publish(std::vector<FrameSlice>& cut, size_t& cutEnd)
{
    if (cut.empty() || !m_pFill)
        return m_pFill;
    if (m_pFill->sealed) {
        const uint32_t from = cut.front().offset;
        MoveTailToFreshBlock(from);
        for (FrameSlice& slice : cut)
            slice.offset -= from;
        cutEnd -= from;
    }
    FrameBlock* block = m_pFill;
    block->frames.insert(block->frames.end(), cut.begin(), cut.end());
    if (!block->queued) {
        block->queued = true;
        m_queue.push_back(std::move(m_ownFill));
    }
    return block;
}

void FrameBlockQueue::DropFillBlock()
{
    if (m_ownFill)
        Recycle(std::move(m_ownFill));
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
        block->queued = true;
        last = block.get();
        m_queue.push_back(std::move(block));
    }
    std::memcpy(last->bytes.get() + last->size, frame.data(), frame.size());
    last->frames.push_back({static_cast<uint32_t>(last->size), static_cast<uint16_t>(frame.size()), id});
    last->size += frame.size();
}

bool FrameBlockQueue::TakeNext(FrameSlice& slice, const uint8_t*& bytes)
{
    while (!m_queue.empty()) {
        FrameBlock* block = m_queue.front().get();
        if (block->next < block->frames.size()) {
            slice = block->frames[block->next++];
            bytes = block->bytes.get() + slice.offset;
            return true;
        }
        if (block == m_pFill) {
            if (!block->sealed)
                return false;  // the receive side adds its next frames to this block
            // Copies wait behind it; it stays the receive side's until that moves on.
            block->queued = false;
            m_ownFill = std::move(m_queue.front());
            m_queue.pop_front();
            continue;
        }
        m_spent.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return false;
}

void FrameBlockQueue::EndHandOut()
{
    for (std::unique_ptr<FrameBlock>& block : m_spent)
        Recycle(std::move(block));
    m_spent.clear();
}

size_t FrameBlockQueue::Count() const
{
    size_t n = 0;
    for (const std::unique_ptr<FrameBlock>& block : m_queue)
        n += block->frames.size() - block->next;
    return n;
}

void FrameBlockQueue::Clear()
{
    m_queue.clear();
    m_spent.clear();
    m_free.clear();
    m_ownFill.reset();
    m_pFill = nullptr;
}
