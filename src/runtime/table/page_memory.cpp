#include "runtime/table/page_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

namespace qv::rt::table {

namespace {

constexpr std::size_t kFirstChunk = std::size_t{8} << 10;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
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
    for (const Mapping& m : maps_) ::munmap(m.at, m.len);
    maps_.clear();
    heap_chunks_.clear();
    free_.fill(nullptr);
    next_ = nullptr;
    left_ = 0;
    grow_ = 0;
}

void* PageMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestBlock || alignment > kGrain) return ::operator new(bytes, std::align_val_t{alignment});
    const int i = size_index(bytes);
    if (FreeBlock* f = free_[static_cast<std::size_t>(i)]) {
        free_[static_cast<std::size_t>(i)] = f->next;
        return f;
    }
    if (void* p = split_larger(i)) return p;
    return cut(size_of(i));
}

// A block given back by a cache that has grown (a page's keys that needed
// more room) would wait for another of its size; a new block is cut from
// it when none of its own size waits, and the rest waits in its turn.
void* PageMemory::split_larger(int i) {
    const std::size_t want = size_of(i);
    for (int j = i + 1; j < kSizes && j <= i + 2 * kSteps; ++j) {
        FreeBlock* f = free_[static_cast<std::size_t>(j)];
        if (!f || size_of(j) < want + 256) continue;
        free_[static_cast<std::size_t>(j)] = f->next;
        const std::size_t rest = size_of(j) - want;
        int k = size_index(rest);
        if (size_of(k) > rest) --k;   // the largest size that fits in what is left
        auto* r = reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(f) + want);
        r->next = free_[static_cast<std::size_t>(k)];
        free_[static_cast<std::size_t>(k)] = r;
        return f;
    }
    return nullptr;
}

void PageMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    if (bytes > kLargestBlock || alignment > kGrain) {
        ::operator delete(p, bytes, std::align_val_t{alignment});
        return;
    }
    auto* f = static_cast<FreeBlock*>(p);
    FreeBlock*& head = free_[static_cast<std::size_t>(size_index(bytes))];
    f->next = head;
    head = f;
}

void* PageMemory::cut(std::size_t bytes) {
    if (bytes > left_) new_chunk(bytes);
    char* p = next_;
    next_ += bytes;
    left_ -= bytes;
    return p;
}

// Chunks double from 8 KiB up to a large page, then stay at large pages,
// aligned on them. The small ones come from the heap, whose pages are most
// often touched already: a small index costs no mapping of its own. What is
// left at the end of a chunk is not used.
void PageMemory::new_chunk(std::size_t at_least) {
    grow_ = grow_ == 0 ? kFirstChunk : std::min(grow_ * 2, kLargePage);
    const std::size_t len = std::max(grow_, at_least);
    if (grow_ < kLargePage) {
        heap_chunks_.push_back(std::make_unique_for_overwrite<char[]>(len));
        next_ = heap_chunks_.back().get();
        left_ = len;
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
    maps_.push_back({at, len});
    next_ = at;
    left_ = len;
}

}  // namespace qv::rt::table
