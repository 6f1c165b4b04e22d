// Objects of one kind made one after the other in blocks, that never move and live as long as
// the pool: the World's vessel records and attachment points. The blocks are laid out in
// regions of memory that the pool takes from the heap: a small first one, then regions of
// 2 MiB aligned to 2 MiB that the system is asked to back with large pages where it has them
// (Linux's transparent huge pages). A walk over the records of tens of thousands of vessels
// then needs a few page-table entries instead of thousands, while a World of a few vessels
// never asks for a large page.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace hostsim {

namespace os {
constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;
constexpr std::size_t kPlainAlignment = 4096;  // a page
// A region of `bytes` of writable memory from the heap (so that leak checkers see what the
// objects in it point to); with `large`, aligned to kLargePageBytes (bytes must then be a
// multiple of it) and asked to be backed by large pages. Null when there is no memory.
void* MemoryRegion(std::size_t bytes, bool large);
void FreeMemoryRegion(void* region, bool large);  // as made by MemoryRegion(..., large)
}  // namespace os

template <typename T, std::size_t kPerBlock>
class BlockPool {
  public:
    static constexpr std::size_t kBlockBytes = kPerBlock * sizeof(T);
    static constexpr std::size_t kFirstRegionBytes = std::size_t{256} << 10;
    static_assert(kBlockBytes <= kFirstRegionBytes, "a block fits in every region");
    static_assert(alignof(T) <= 4096, "regions are page aligned");

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { Clear(); }

    // The next object, default-initialised; a new block is made (all of its objects at once)
    // when the last one is full. Throws std::bad_alloc when the system gives no memory.
    T* New() {
        if (count % kPerBlock == 0) NewBlock();
        T* object = blocks.back() + count % kPerBlock;
        ++count;
        return object;
    }
    std::size_t BlockCount() const { return blocks.size(); }
    std::size_t Count() const { return count; }  // objects handed out

    // Destroys every object and gives every region back.
    void Clear() {
        for (T* block : blocks) {
            for (std::size_t i = 0; i < kPerBlock; ++i) block[i].~T();
        }
        blocks.clear();
        count = 0;
        for (const Region& r : regions) os::FreeMemoryRegion(r.base, r.large);
        regions.clear();
        used = 0;
    }

  private:
    struct Region {
        void* base;
        std::size_t bytes;
        bool large;
    };

    void NewBlock() {
        if (regions.empty() || regions.back().bytes - used < kBlockBytes) {
            const bool large = !regions.empty();
            const std::size_t bytes = large ? os::kLargePageBytes : kFirstRegionBytes;
            void* base = os::MemoryRegion(bytes, large);
            if (base == nullptr) throw std::bad_alloc();
            regions.push_back(Region{base, bytes, large});
            used = 0;
        }
        // Blocks are laid out at multiples of T's alignment from the region's start.
        used = (used + alignof(T) - 1) / alignof(T) * alignof(T);
        T* block = reinterpret_cast<T*>(static_cast<char*>(regions.back().base) + used);
        used += kBlockBytes;
        for (std::size_t i = 0; i < kPerBlock; ++i) new (block + i) T();
        blocks.push_back(block);
    }

    std::vector<T*> blocks;  // in the order made
    std::size_t count = 0;
    std::vector<Region> regions;
    std::size_t used = 0;  // bytes of the last region taken by blocks
};

}  // namespace hostsim
