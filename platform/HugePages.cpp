#include "HugePages.h"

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
        return std::getenv("QUILLNOTE_NO_HUGE_PAGES") == nullptr;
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
// operator delete stays the library's, which frees what malloc gave.
void *operator new(std::size_t size)
{
    for (;;) {
        if (void *block = std::malloc(size ? size : 1)) {
            adviseHugePages(block, size);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *operator new[](std::size_t size) { return ::operator new(size); }
