/*
 * Tests PageMemory, an allocator that rounds each request up to one of a fixed set of block sizes.
 * One test maps request sizes to size classes through size_index and size_of. Another takes and
 * gives back blocks at random, filling each with its own byte and checking it is unchanged before
 * it is freed, so overlapping blocks would show. A third fills thousands of blocks, calls release,
 * and repeats to check that memory is handed out again afterwards.
 */
#include "runtime/table/page_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using qv::rt::table::PageMemory;

namespace {

struct Rounding {
    std::size_t asked;
    std::size_t given;
};

// 16-byte steps up to 256, then eight steps to each doubling.
TEST(PageMemory, ABlockIsRoundedUpToTheNextOfItsSizes) {
    // 257 lies past 256, where steps are 256/8 = 32, so it gets 288; 4097 lies past 4096, where
    // steps are 512, so it gets 4608.
    const Rounding cases[] = {{1, 16},       {16, 16},      {17, 32},      {255, 256},    {256, 256},
                              {257, 288},    {288, 288},    {289, 320},    {511, 512},    {512, 512},
                              {513, 576},    {1281, 1408},  {3601, 3840},  {4097, 4608},  {61441, 65536},
                              {65536, 65536}};
    for (const Rounding& c : cases) {
        const int i = PageMemory::size_index(c.asked);
        EXPECT_EQ(PageMemory::size_of(i), c.given) << c.asked;
        EXPECT_LT(i, PageMemory::kSizes) << c.asked;
    }
}

struct Block {
    unsigned char* at;
    std::size_t len;
    unsigned char mark;
};

// The mark is the step number cut to a byte, so another block overlapping this one would usually
// leave a different byte.
bool intact(const Block& b) {
    for (std::size_t i = 0; i < b.len; ++i)
        if (b.at[i] != b.mark) return false;
    return true;
}

// Blocks of every size, given back and taken again in any order (blocks
// given back are cut up for smaller ones), never overlap: each keeps the
// bytes written into it until it is given back.
TEST(PageMemory, BlocksTakenAndGivenBackInAnyOrderNeverOverlap) {
    PageMemory memory;
    // A fixed seed makes a failing step repeat on the next run.
    std::mt19937 rng(43);
    std::vector<Block> live;
    const std::size_t sizes[] = {1, 8, 40, 200, 300, 700, 1300, 3601, 7201, 20000, 70000};
    for (int step = 0; step < 20000; ++step) {
        if (!live.empty() && rng() % 3 == 0) {
            const std::size_t k = rng() % live.size();
            ASSERT_TRUE(intact(live[k])) << "step " << step;
            memory.deallocate(live[k].at, live[k].len, 8);
            // Swapping with the last element removes the block without shifting the vector.
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        // The random 0..63 extra bytes land requests between size classes.
        const std::size_t len = sizes[rng() % std::size(sizes)] + rng() % 64;
        auto* p = static_cast<unsigned char*>(memory.allocate(len, 8));
        // 16-byte alignment is required even though only 8 is asked.
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        const auto mark = static_cast<unsigned char>(step);
        std::memset(p, mark, len);
        live.push_back({p, len, mark});
    }
    for (const Block& b : live) EXPECT_TRUE(intact(b));
    for (const Block& b : live) memory.deallocate(b.at, b.len, 8);
}

TEST(PageMemory, AfterTheReleaseBlocksAreCutAnewAndUsable) {
    PageMemory memory;
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        for (int i = 0; i < 5000; ++i) {
            void* p = memory.allocate(1000, 8);
            std::memset(p, round, 1000);
            blocks.push_back(p);
        }
        // Byte 999 is the last of each block, so a block cut too small after a release would be
        // caught.
        for (void* p : blocks) EXPECT_EQ(static_cast<unsigned char*>(p)[999], round);
        memory.release();
    }
}

}  // namespace
