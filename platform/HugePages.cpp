#include "HugePages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {

constexpr std::uintptr_t HugePageSize = std::uintptr_t(2) << 20;

bool hugePagesWanted()
{
    static const bool wanted = [] {
#ifdef __linux__
        // Every large block then comes freshly mapped from the system, never from the
        // heap: advising one never puts huge pages under the small allocations around it.
        // (glibc would otherwise raise the threshold to the size of large blocks freed.)
        mallopt(M_MMAP_THRESHOLD, int(HugeBlockSize));
#endif
        // Asked for only: where the kernel has no huge page at hand, each one costs a
        // fault of its own from the machine below (in a virtual machine that gives back
        // free memory, several times the faults of small pages).
        return std::getenv("QUILLNOTE_HUGE_PAGES") != nullptr;
    }();
    return wanted;
}

} // namespace

void adviseHugePages(void *block, std::size_t size)
{
#ifdef __linux__
    if (!hugePagesWanted() || size < HugeBlockSize)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HugePageSize - 1) & ~(HugePageSize - 1);
    const std::uintptr_t last = (start + size) & ~(HugePageSize - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// Every C++ allocation of the process comes here, Scintilla's text buffer among them; the
// large ones, which glibc maps fresh from the system, get huge pages before they are filled.
// Each form of operator delete is replaced with them, so that what one of these gave is
// freed by the function that matches it (a sanitizer build checks that it is).
namespace {

// Nothing when the memory cannot be had and no new-handler makes room.
void *allocate(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    for (;;) {
        void *block = nullptr;
        if (alignment <= alignof(std::max_align_t))
            block = std::malloc(size);
        else if (::posix_memalign(&block, alignment, size) != 0)
            block = nullptr;
        if (block) {
            adviseHugePages(block, size);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            return nullptr;
        handler();
    }
}

void *allocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void *block = allocate(size, alignment))
        return block;
    throw std::bad_alloc();
}

// A new-handler may throw; the nothrow forms say so by giving nothing.
void *allocateOrNothing(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

void *operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void *operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNothing(size, 0);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocateOrNothing(size, 0);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateOrNothing(size, std::size_t(alignment));
}
void *operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t &) noexcept
{
    return allocateOrNothing(size, std::size_t(alignment));
}

// malloc and posix_memalign both give what free takes.
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete(void *block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void *block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void *block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
