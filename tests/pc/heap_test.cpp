// The heap's small blocks (slabs by size class) and large blocks: zeroed, aligned, apart from
// one another, reused, given back by HeapInit, and charged exactly what was asked.
#include "pc/machine/heap.h"
#include "support/machine_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Block {
    uint8_t* At;
    size_t Size;
};

bool AllBytesAre(const Block& b, uint8_t value)
{
    return std::all_of(b.At, b.At + b.Size, [value](uint8_t c) { return c == value; });
}

// Fills every block with its own byte, then checks that no block wrote over another.
void ExpectApart(const std::vector<Block>& blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i].At, static_cast<int>(i % 251 + 1), blocks[i].Size);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(AllBytesAre(blocks[i], static_cast<uint8_t>(i % 251 + 1))) << "block " << i;
}

class Heap : public ::testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

} // namespace

TEST_F(Heap, EverySizeIsZeroedAlignedApartAndChargedExactly)
{
    HeapInit(1 << 20);
    std::vector<Block> blocks;
    int64_t charged = 0;
    // Every small size, both sides of the small limit, and a few of each size class.
    for (int round = 0; round < 3; ++round) {
        for (size_t size = 1; size <= 300; ++size) {
            auto* at = static_cast<uint8_t*>(HeapAlloc(size));
            ASSERT_NE(at, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % 16, 0u) << size;
            EXPECT_TRUE(AllBytesAre({at, size}, 0)) << size;
            blocks.push_back({at, size});
            charged += static_cast<int64_t>(size);
            ASSERT_EQ(HeapInUse(), charged);
        }
    }
    ExpectApart(blocks);
    for (const Block& b : blocks)
        HeapFree(b.At, b.Size);
    EXPECT_EQ(HeapInUse(), 0);
    EXPECT_EQ(TotalFree(), 1 << 20);
}

TEST_F(Heap, BlocksGivenBackComeOutAgainZeroed)
{
    std::vector<Block> blocks;
    for (size_t size : {16u, 63u, 64u, 200u, 256u, 1000u}) {
        for (int i = 0; i < 50; ++i)
            blocks.push_back({static_cast<uint8_t*>(HeapAlloc(size)), size});
    }
    for (const Block& b : blocks)
        std::memset(b.At, 0xAB, b.Size);
    // Every other block back, then the same number again: each comes out zeroed.
    std::vector<Block> kept;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2 == 0)
            HeapFree(blocks[i].At, blocks[i].Size);
        else
            kept.push_back(blocks[i]);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) {
        Block again = {static_cast<uint8_t*>(HeapAlloc(blocks[i].Size)), blocks[i].Size};
        ASSERT_NE(again.At, nullptr);
        EXPECT_TRUE(AllBytesAre(again, 0)) << again.Size;
        kept.push_back(again);
    }
    ExpectApart(kept);
    for (const Block& b : kept)
        HeapFree(b.At, b.Size);
    EXPECT_EQ(HeapInUse(), 0);
}

TEST_F(Heap, ManySlabsFillEmptyAndFillAgain)
{
    // 80,000 blocks of 64 bytes take several stocks of slabs; given back in an order that
    // empties slabs in the middle first, then taken again in other sizes.
    HeapInit(64 * 1024 * 1024);
    std::vector<Block> blocks;
    for (int i = 0; i < 80000; ++i) {
        auto* at = static_cast<uint8_t*>(HeapAlloc(64));
        ASSERT_NE(at, nullptr);
        blocks.push_back({at, 64});
    }
    ExpectApart(blocks);
    for (size_t i = 20000; i < 60000; ++i)
        HeapFree(blocks[i].At, 64);
    std::vector<Block> kept(blocks.begin(), blocks.begin() + 20000);
    kept.insert(kept.end(), blocks.begin() + 60000, blocks.end());
    for (int i = 0; i < 40000; ++i) {
        size_t size = i % 2 == 0 ? 48 : 128;
        auto* at = static_cast<uint8_t*>(HeapAlloc(size));
        ASSERT_NE(at, nullptr);
        ASSERT_TRUE(AllBytesAre({at, size}, 0));
        kept.push_back({at, size});
    }
    ExpectApart(kept);
    int64_t charged = 0;
    for (const Block& b : kept)
        charged += static_cast<int64_t>(b.Size);
    EXPECT_EQ(HeapInUse(), charged);
    for (const Block& b : kept)
        HeapFree(b.At, b.Size);
    EXPECT_EQ(HeapInUse(), 0);
}

TEST_F(Heap, HeapInitGivesBackWhatIsStillHeld)
{
    // The leak checker of the sanitizer build sees any large block left behind.
    HeapInit(DefaultHeapBudget);
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(HeapAlloc(static_cast<size_t>(i % 400 + 1)), nullptr);
    HeapInit(4096);
    EXPECT_EQ(HeapInUse(), 0);
    EXPECT_EQ(TotalFree(), 4096);
    Block b = {static_cast<uint8_t*>(HeapAlloc(100)), 100};
    ASSERT_NE(b.At, nullptr);
    EXPECT_TRUE(AllBytesAre(b, 0));
    HeapFree(b.At, b.Size);
}

TEST_F(Heap, ABlockChargedOtherThanItsSizeCountsItsCharge)
{
    HeapInit(100);
    void* a = HeapAlloc(60);
    ASSERT_NE(a, nullptr);
    auto* record = static_cast<uint8_t*>(HeapAllocCharged(32, 16));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(AllBytesAre({record, 32}, 0));
    EXPECT_EQ(HeapInUse(), 76);
    EXPECT_EQ(HeapAllocCharged(32, 25), nullptr) << "the charge is over the budget";
    EXPECT_EQ(HeapInUse(), 76) << "a refused block charges nothing";
    void* b = HeapAllocCharged(32, 24);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TotalFree(), 0);
    HeapFreeCharged(b, 32, 24);
    HeapFreeCharged(record, 32, 16);
    HeapFree(a, 60);
    EXPECT_EQ(HeapInUse(), 0);
}

// Line records name their neighbours and buffers by 32-bit places: every small block's place
// names it again, across many stocks and in every class, null has place 0, and the heap holds
// a place past every stock taken no more than it holds the slab headers.
TEST_F(Heap, EverySmallBlockHasAPlaceThatNamesIt)
{
    HeapInit(64 * 1024 * 1024);
    EXPECT_EQ(HeapPlaceOf(nullptr), NoPlace);
    EXPECT_EQ(HeapBlockAt(NoPlace), nullptr);
    std::vector<Block> blocks;
    for (int i = 0; i < 200000; ++i) {
        size_t size = static_cast<size_t>(i % 16 + 1) * 16 - static_cast<size_t>(i % 3);
        auto* at = static_cast<uint8_t*>(HeapAlloc(size));
        ASSERT_NE(at, nullptr) << i;
        blocks.push_back({at, size});
    }
    uint32_t highest = NoPlace;
    for (const Block& b : blocks) {
        uint32_t place = HeapPlaceOf(b.At);
        ASSERT_NE(place, NoPlace);
        ASSERT_EQ(HeapBlockAt(place), b.At) << b.Size;
        ASSERT_TRUE(HeapHolds(b.At, b.Size)) << b.Size;
        highest = std::max(highest, place);
    }
    EXPECT_GT(static_cast<uint64_t>(highest) * 16, 8u * 2 * 1024 * 1024) << "several stocks";
    EXPECT_FALSE(HeapHolds(HeapBlockAt(highest + (4u << 20)), 16)) << "past every stock";
    EXPECT_FALSE(HeapHolds(HeapArena, 16)) << "the first slab's header";
    for (const Block& b : blocks)
        HeapFree(b.At, b.Size);
    EXPECT_EQ(HeapInUse(), 0);
}

namespace {

// Resident pages of the first `bytes` of the arena.
size_t ResidentArenaBytes(size_t bytes)
{
    long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in(bytes / static_cast<size_t>(page));
    if (mincore(HeapArena, bytes, in.data()) != 0)
        return 0;
    return static_cast<size_t>(
               std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; })) *
           static_cast<size_t>(page);
}

} // namespace

// A load says how much it will take: the stocks for it are faulted in ahead on helper threads,
// while blocks are already taken from them. The blocks are as everywhere, the budget counts
// the same, and no more is made resident than the expected bytes (never past the budget) and
// the stock being taken.
TEST_F(Heap, StocksMadeReadyAheadServeBlocksAndHoldNoMoreThanWasExpected)
{
    constexpr size_t MiB = 1024 * 1024;
    constexpr size_t Stock = 2 * MiB;
    struct Case {
        int64_t Budget;
        int64_t Expected;
        size_t Taken; // bytes of 80-byte blocks taken while the helpers run
    };
    for (Case c : {Case{64 * MiB, 6 * MiB, 6 * MiB}, Case{64 * MiB, 20 * MiB, MiB},
                   Case{4 * MiB, 1 << 30, 3 * MiB}, Case{64 * MiB, 100 * 1024, 50 * 1024}}) {
        HeapInit(c.Budget);
        void* first = HeapAlloc(16); // the arena and its first stock, as a started editor has
        ASSERT_NE(first, nullptr);
        HeapExpect(c.Expected);
        std::vector<Block> blocks;
        for (size_t taken = 0; taken < c.Taken; taken += 80) {
            auto* at = static_cast<uint8_t*>(HeapAlloc(80));
            ASSERT_NE(at, nullptr) << c.Expected << " after " << taken;
            ASSERT_TRUE(HeapHolds(at, 80));
            blocks.push_back({at, 80});
        }
        HeapExpectDone();
        for (const Block& b : blocks)
            ASSERT_TRUE(AllBytesAre(b, 0));
        ExpectApart(blocks);
        EXPECT_EQ(HeapInUse(), static_cast<int64_t>(16 + 80 * blocks.size()));
        size_t bound = static_cast<size_t>(std::min(c.Expected, c.Budget)) + Stock;
        if (!UnderSanitizer) { // the sanitizer's red zones take pages of their own
            EXPECT_LE(ResidentArenaBytes(64 * Stock), std::max(bound, c.Taken + Stock))
                << c.Expected;
        }
        for (const Block& b : blocks)
            HeapFree(b.At, b.Size);
        HeapFree(first, 16);
        EXPECT_EQ(HeapInUse(), 0);
    }
    // Laid anew while helpers may still be at work: they are waited for first.
    HeapInit(64 * MiB);
    HeapExpect(30 * MiB);
    HeapInit(64 * MiB);
    auto* at = static_cast<uint8_t*>(HeapAlloc(100));
    ASSERT_NE(at, nullptr);
    EXPECT_TRUE(AllBytesAre({at, 100}, 0));
    HeapFree(at, 100);
}
