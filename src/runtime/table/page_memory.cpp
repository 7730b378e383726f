#include "runtime/table/page_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace qv::rt::table {

namespace {

// Under the address checker, memory of the chunks that is not lent out is
// marked unusable, so that a read past a block or after its return is
// caught as it would be in the heap.
void hide(const void* p, std::size_t len) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, len);
#else
    (void)p, (void)len;
#endif
}
void show(const void* p, std::size_t len) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, len);
#else
    (void)p, (void)len;
#endif
}

constexpr std::size_t kFirstChunk = std::size_t{2} << 10;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLastHeapChunk = std::size_t{256} << 10;
constexpr std::size_t kGrain = 16;   // every block starts on it, as the heap's do

}  // namespace

int PageMemory::size_index(std::size_t bytes) {
    if (bytes <= 256) return static_cast<int>((std::max<std::size_t>(bytes, 1) + kGrain - 1) / kGrain) - 1;
    const int b = static_cast<int>(std::bit_width(bytes - 1));   // 2^(b-1) < bytes <= 2^b
    const std::size_t base = std::size_t{1} << (b - 1);
    const std::size_t step = base / kSteps;
    const auto k = static_cast<int>((bytes - base + step - 1) / step);   // 1..kSteps
    return 16 + (b - 9) * kSteps + (k - 1);
}

std::size_t PageMemory::size_of(int index) {
    if (index < 16) return static_cast<std::size_t>(index + 1) * kGrain;
    const int b = (index - 16) / kSteps + 9;
    const std::size_t base = std::size_t{1} << (b - 1);
    return base + static_cast<std::size_t>((index - 16) % kSteps + 1) * (base / kSteps);
}

PageMemory::~PageMemory() { release(); }

void PageMemory::release() {
    for (const Mapping& m : maps_) {
        show(m.at, m.len);
        ::munmap(m.at, m.len);
    }
    maps_.clear();
    for (std::size_t i = 0; i < heap_chunks_.size(); ++i) show(heap_chunks_[i].get(), heap_lens_[i]);
    heap_chunks_.clear();
    heap_lens_.clear();
    free_.fill(nullptr);
    next_ = nullptr;
    left_ = 0;
    grow_ = 0;
}

void* PageMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestBlock || alignment > kGrain) return ::operator new(bytes, std::align_val_t{alignment});
    const int i = size_index(bytes);
    void* p = take_free(i);
    if (!p) p = split_larger(i);
    if (!p) p = cut(size_of(i));
    show(p, bytes);
    return p;
}

void* PageMemory::take_free(int i) {
    FreeBlock*& head = free_[static_cast<std::size_t>(i)];
    FreeBlock* f = head;
    if (!f) return nullptr;
    show(f, sizeof(FreeBlock));
    head = f->next;
    hide(f, sizeof(FreeBlock));
    return f;
}

void PageMemory::give_free(void* p, int i) {
    FreeBlock*& head = free_[static_cast<std::size_t>(i)];
    show(p, sizeof(FreeBlock));
    auto* f = static_cast<FreeBlock*>(p);
    f->next = head;
    head = f;
    hide(p, size_of(i));
}

// A block given back by a cache that has grown (a page's keys that needed
// more room) would wait for another of its size; a new block is cut from
// it when none of its own size waits, and the rest waits in its turn.
void* PageMemory::split_larger(int i) {
    const std::size_t want = size_of(i);
    for (int j = i + 1; j < kSizes && j <= i + 2 * kSteps; ++j) {
        if (!free_[static_cast<std::size_t>(j)] || size_of(j) < want + 256) continue;
        auto* f = static_cast<char*>(take_free(j));
        const std::size_t rest = size_of(j) - want;
        int k = size_index(rest);
        if (size_of(k) > rest) --k;   // the largest size that fits in what is left
        give_free(f + want, k);
        return f;
    }
    return nullptr;
}

void PageMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestBlock || alignment > kGrain) {
        ::operator delete(p, bytes, std::align_val_t{alignment});
        return;
    }
    give_free(p, size_index(bytes));
}

void* PageMemory::cut(std::size_t bytes) {
    if (bytes > left_) new_chunk(bytes);
    char* p = next_;
    next_ += bytes;
    left_ -= bytes;
    return p;
}

// Chunks double from 2 KiB to 256 KiB (half a megabyte in all), then are
// large pages, aligned on them. The small ones come from the heap, whose
// pages are most often touched already: a small index costs no mapping of
// its own. What is left at the end of a chunk is not used.
void PageMemory::new_chunk(std::size_t at_least) {
    grow_ = grow_ == 0 ? kFirstChunk : grow_ < kLastHeapChunk ? grow_ * 2 : kLargePage;
    const std::size_t len = std::max(grow_, at_least);
    if (grow_ < kLargePage) {
        heap_chunks_.push_back(std::make_unique_for_overwrite<char[]>(len));
        heap_lens_.push_back(len);
        next_ = heap_chunks_.back().get();
        left_ = len;
        hide(next_, len);
        return;
    }
    const std::size_t mapped = len + kLargePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // The slack before and after the aligned part goes back at once.
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const auto aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    auto* at = reinterpret_cast<char*>(aligned);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::size_t tail = mapped - (aligned - start) - len;
    if (tail > 0) ::munmap(at + len, tail);
    ::madvise(at, len, MADV_HUGEPAGE);
    hide(at, len);
    maps_.push_back({at, len});
    next_ = at;
    left_ = len;
}

}  // namespace qv::rt::table
