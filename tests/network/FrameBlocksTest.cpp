// The received-frame blocks: stream order across copies, a block's capacity, and blocks reused
// from the free list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "network/FrameBlocks.h"

namespace {
// A frame of n bytes: its header (little-endian length, then its id: the mark), then the mark
// repeated, so a frame whose bytes were overwritten or split shows.
std::vector<uint8_t> Frame(size_t n, uint8_t mark)
{
    std::vector<uint8_t> frame(n, mark);
    frame[0] = static_cast<uint8_t>(n);
    frame[1] = static_cast<uint8_t>(n >> 8);
    frame[2] = mark;
    frame[3] = 0;
    return frame;
}

// What the receive thread does with each read: the bytes go after the stored ones, the whole
// frames among them are cut where they lie and published, a partial frame waits for the next read.
struct Receiver {
    FrameBlockQueue& queue;

    void Read(const std::vector<uint8_t>& bytes)
    {
        FrameBlock* fill = queue.FillBlock();
        if (!fill) fill = queue.StartFillBlock();
        ASSERT_NE(fill, nullptr);
        std::memcpy(fill->bytes.get() + fill->size, bytes.data(), bytes.size());
        fill->size += bytes.size();
        while (fill->cutEnd + 4 <= fill->size) {
            const size_t length = fill->bytes[fill->cutEnd] | fill->bytes[fill->cutEnd + 1] << 8;
            if (fill->cutEnd + length > fill->size) break;
            fill->cutEnd += length;
            ++fill->cutCount;
        }
        queue.Publish();
    }
    void Read(std::initializer_list<std::vector<uint8_t>> frames)
    {
        std::vector<uint8_t> bytes;
        for (const std::vector<uint8_t>& frame : frames) bytes.insert(bytes.end(), frame.begin(), frame.end());
        Read(bytes);
    }
};

std::vector<uint8_t> Part(const std::vector<uint8_t>& frame, size_t from, size_t to)
{
    return std::vector<uint8_t>(frame.begin() + static_cast<std::ptrdiff_t>(from),
                                frame.begin() + static_cast<std::ptrdiff_t>(to));
}

void Copy(FrameBlockQueue& queue, size_t n, uint16_t id)
{
    const std::vector<uint8_t> frame = Frame(n, static_cast<uint8_t>(id));
    queue.QueueCopy(frame, id);
}

struct Out {
    uint16_t id;
    const FrameBlock* block;
    size_t offset;  // of the frame's bytes in its block
    bool intact;
};

// Hands out everything queued.
std::vector<Out> HandOut(FrameBlockQueue& queue)
{
    std::vector<Out> out;
    while (FrameBlock* block = queue.NextToHandOut()) {
        while (block->next < block->queuedEnd) {
            const NetFrame frame = block->TakeQueued();
            const uint8_t* bytes = frame.data;
            bool intact = frame.length >= 4 && (bytes[0] | bytes[1] << 8) == frame.length;
            for (size_t i = 4; i < frame.length; ++i) intact = intact && bytes[i] == static_cast<uint8_t>(frame.id);
            out.push_back({frame.id, block, static_cast<size_t>(bytes - block->bytes.get()), intact});
        }
    }
    queue.EndHandOut();
    return out;
}

std::string Ids(const std::vector<Out>& out)
{
    std::string text;
    for (const Out& o : out) text += (text.empty() ? "" : " ") + std::to_string(o.id) + (o.intact ? "" : "!");
    return text;
}
}  // namespace

TEST(FrameBlocks, FramesReceivedAfterAQueuedCopyComeAfterIt)
{
    FrameBlockQueue queue;
    queue.StartFillBlock();
    Receiver link{queue};
    const std::vector<uint8_t> second = Frame(20, 2);
    // The second frame is cut by the read: it is whole only after the copy, so it comes after it.
    link.Read({Frame(10, 1), Part(second, 0, 7)});
    Copy(queue, 30, 3);
    link.Read({Part(second, 7, 20), Frame(40, 4)});
    Copy(queue, 50, 5);
    Copy(queue, 51, 6);
    link.Read({Frame(60, 7), Frame(70, 8)});
    EXPECT_EQ(queue.Count(), 8u);
    EXPECT_EQ(Ids(HandOut(queue)), "1 3 2 4 5 6 7 8");

    // And again once the blocks of the first round went back to the free list.
    link.Read({Frame(11, 9)});
    Copy(queue, 12, 10);
    link.Read({Frame(13, 11)});
    EXPECT_EQ(Ids(HandOut(queue)), "9 10 11");
}

TEST(FrameBlocks, CopiesBeyondABlocksCapacityGoIntoANewBlock)
{
    struct Row {
        size_t length;
        size_t count;
        size_t inFirst;  // copies that fit the first block, each behind its length and id
    };
    const Row rows[] = {
        {49996, 9, 8},  // exactly the capacity, then one more
        {60000, 7, 6},
        {65535, 8, 6},
    };
    static_assert(FrameBlock::kCapacity == 400000, "the rows are built for this capacity");
    static_assert(FrameBlock::kCopyPrefixSize == 4, "the rows are built for this prefix");
    for (const Row& row : rows) {
        FrameBlockQueue queue;
        for (size_t i = 0; i < row.count; ++i)
            Copy(queue, row.length, static_cast<uint16_t>(i + 1));
        const std::vector<Out> out = HandOut(queue);
        ASSERT_EQ(out.size(), row.count) << row.length;
        const size_t entry = FrameBlock::kCopyPrefixSize + row.length;
        for (size_t i = 0; i < row.count; ++i) {
            const size_t place = i < row.inFirst ? i : i - row.inFirst;
            EXPECT_EQ(out[i].block == out[0].block, i < row.inFirst) << row.length << " copy " << i;
            EXPECT_EQ(out[i].offset, place * entry + FrameBlock::kCopyPrefixSize) << row.length << " copy " << i;
            EXPECT_TRUE(out[i].intact) << row.length << " copy " << i;
            EXPECT_EQ(out[i].id, i + 1) << row.length;
        }
    }
}

// Two blocks recycled, then two needed at once: each is a block of its own.
TEST(FrameBlocks, ABlockTakenFromTheFreeListLeavesIt)
{
    FrameBlockQueue queue;
    Receiver link{queue};
    for (uint16_t round = 0; round < 3; ++round) {
        for (uint16_t id = 1; id <= 7; ++id) Copy(queue, 60000, static_cast<uint16_t>(id + 10 * round));
        EXPECT_EQ(Ids(HandOut(queue)), round == 0   ? "1 2 3 4 5 6 7"
                                       : round == 1 ? "11 12 13 14 15 16 17"
                                                    : "21 22 23 24 25 26 27");
        // A fill block from the free list beside a copy block from it.
        queue.StartFillBlock();
        link.Read({Frame(5, 101)});
        Copy(queue, 6, 102);
        link.Read({Frame(7, 103)});
        EXPECT_EQ(Ids(HandOut(queue)), "101 102 103") << "round " << round;
        queue.DropFillBlock();
    }
}
