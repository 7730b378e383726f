#pragma once
// Memory for the decoded pages of one index file. A cache of some thousand
// pages holds megabytes in small blocks of many sizes that come and go with
// every key. Blocks are rounded up to a few sizes, each size keeping a list
// of the blocks given back, and new ones are cut one after another from
// chunks that grow with the cache: small ones from the heap first, so that a
// small index keeps a small footprint, then chunks of 2 MiB, each mapped on
// its own and backed by a large page where the kernel can. A fresh 4 KiB page costs a
// page fault at its first touch, on a virtual machine often more than all
// the work then done in it; a large page takes one fault for 512 of them,
// and the pages of the cache then share fewer address translations.
//
// For one thread at a time, as the cache it serves.
#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace qv::rt::table {

class PageMemory final : public std::pmr::memory_resource {
public:
    PageMemory() = default;
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;
    ~PageMemory() override;

    // Every block goes back at once, and the chunks to the system. Nothing
    // allocated here may be used afterwards.
    void release();

    // The rounded sizes: 16-byte steps up to 256, then kSteps steps to each
    // doubling, up to kLargestBlock. Larger blocks come from the heap.
    static constexpr std::size_t kLargestBlock = std::size_t{64} << 10;
    static constexpr int kSteps = 8;
    static constexpr int kSizes = 16 + 8 * kSteps;
    static int size_index(std::size_t bytes);
    static std::size_t size_of(int index);

private:
    struct Mapping {
        void* at;
        std::size_t len;
    };
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
    void* take_free(int index);
    void give_free(void* block, int index);
    void* split_larger(int index);
    void* cut(std::size_t bytes);
    void new_chunk(std::size_t at_least);

    struct FreeBlock {
        FreeBlock* next;
    };
    std::array<FreeBlock*, kSizes> free_{};
    std::vector<std::unique_ptr<char[]>> heap_chunks_;
    std::vector<std::size_t> heap_lens_;
    std::vector<Mapping> maps_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t grow_ = 0;   // size of the last chunk
};

}  // namespace qv::rt::table
