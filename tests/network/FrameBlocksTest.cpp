// The received-frame blocks: stream order across copies, a block's capacity, blocks reused from
// the free list, and the hand-out against a plain queue of copied frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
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
// frames among them are cut into the block's frame list and published, a partial frame waits for the next read.
struct Receiver {
    FrameBlockQueue& queue;

    void Read(const std::vector<uint8_t>& bytes)
    {
        FrameBlock* fill = queue.FillBlock();
        // As the receive loop does: a read needs room for the longest read behind the stored bytes.
        if (!fill || fill->size + FrameBlock::kReadSize > FrameBlock::kCapacity) fill = queue.StartFillBlock();
        ASSERT_NE(fill, nullptr);
        std::memcpy(fill->bytes.get() + fill->size, bytes.data(), bytes.size());
        fill->size += bytes.size();
        while (fill->cutAt + 4 <= fill->size) {
            const uint8_t* at = fill->bytes.get() + fill->cutAt;
            const size_t length = at[0] | at[1] << 8;
            if (fill->cutAt + length > fill->size) break;
            fill->frames[fill->cut++] = {static_cast<uint16_t>(length), static_cast<uint16_t>(at[2] | at[3] << 8)};
            fill->cutAt += length;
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
        while (block->next < block->queued) {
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
        size_t inFirst;  // copies that fit the first block
    };
    const Row rows[] = {
        {50000, 9, 8},  // exactly the capacity, then one more
        {60000, 7, 6},
        {65535, 8, 6},
    };
    static_assert(FrameBlock::kCapacity == 400000, "the rows are built for this capacity");
    for (const Row& row : rows) {
        FrameBlockQueue queue;
        for (size_t i = 0; i < row.count; ++i)
            Copy(queue, row.length, static_cast<uint16_t>(i + 1));
        const std::vector<Out> out = HandOut(queue);
        ASSERT_EQ(out.size(), row.count) << row.length;
        for (size_t i = 0; i < row.count; ++i) {
            const size_t place = i < row.inFirst ? i : i - row.inFirst;
            EXPECT_EQ(out[i].block == out[0].block, i < row.inFirst) << row.length << " copy " << i;
            EXPECT_EQ(out[i].offset, place * row.length) << row.length << " copy " << i;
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

// The oracle: a plain queue of copied frames, in the order each frame became whole or was queued
// as a copy. A stream of frames read in pieces of every size (many blocks full), copies between
// the reads, the stream now and then dropped and started over, drains at random: what the blocks
// hand out must be the oracle's frames, byte for byte.
TEST(FrameBlocks, HandOutMatchesAPlainQueueOfCopiedFrames)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random); };
        const auto frame = [&] {
            std::vector<uint8_t> bytes(pick(4, 1024));
            const uint16_t id = static_cast<uint16_t>(pick(0, 0xFFFF));
            bytes[0] = static_cast<uint8_t>(bytes.size());
            bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
            bytes[2] = static_cast<uint8_t>(id);
            bytes[3] = static_cast<uint8_t>(id >> 8);
            for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(random());
            return bytes;
        };
        FrameBlockQueue queue;
        Receiver link{queue};
        std::deque<std::vector<uint8_t>> plain;
        std::vector<uint8_t> partial;  // the stream's frame under way
        size_t partialRead = 0;
        for (int step = 0; step < 300; ++step) {
            const size_t what = pick(0, 19);
            if (what < 12) {
                const size_t sizes[] = {pick(1, 16), pick(1, 3000), pick(1, FrameBlock::kReadSize)};
                const size_t n = sizes[pick(0, 2)];
                std::vector<uint8_t> bytes;
                while (bytes.size() < n) {
                    if (partial.empty()) {
                        partial = frame();
                        partialRead = 0;
                    }
                    const size_t take = std::min(n - bytes.size(), partial.size() - partialRead);
                    bytes.insert(bytes.end(), partial.begin() + static_cast<std::ptrdiff_t>(partialRead),
                                 partial.begin() + static_cast<std::ptrdiff_t>(partialRead + take));
                    partialRead += take;
                    if (partialRead == partial.size()) {
                        plain.push_back(std::move(partial));
                        partial.clear();
                    }
                }
                link.Read(bytes);
            } else if (what < 17) {
                const std::vector<uint8_t> copy = frame();
                queue.QueueCopy(copy, static_cast<uint16_t>(copy[2] | copy[3] << 8));
                plain.push_back(copy);
            } else if (what < 18) {
                queue.DropFillBlock();
                partial.clear();
            } else {
                ASSERT_EQ(queue.Count(), plain.size()) << "seed " << seed << " step " << step;
                while (FrameBlock* block = queue.NextToHandOut()) {
                    while (block->next < block->queued) {
                        const NetFrame got = block->TakeQueued();
                        ASSERT_FALSE(plain.empty()) << "seed " << seed << " step " << step;
                        const std::vector<uint8_t>& want = plain.front();
                        ASSERT_EQ(got.id, want[2] | want[3] << 8) << "seed " << seed << " step " << step;
                        ASSERT_EQ(std::vector<uint8_t>(got.data, got.data + got.length), want)
                            << "seed " << seed << " step " << step;
                        plain.pop_front();
                    }
                }
                queue.EndHandOut();
                ASSERT_TRUE(plain.empty()) << "seed " << seed << " step " << step;
            }
        }
    }
}
