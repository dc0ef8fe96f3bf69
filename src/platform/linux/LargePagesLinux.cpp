/*
 * Advises the kernel on the whole pages inside a block, leaving out the partial pages at its ends,
 * which may hold other data.
 */
#include "platform/LargePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Transparent huge pages, 2 MiB on x86-64, which Debian gives to memory that asks for them.
void AdviseLargePages(const void *data, std::size_t bytes) {
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up, end down: 3 MiB from address 1 MiB gives 2 to 4 MiB, one huge page.
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(HugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}

// MADV_DONTNEED discards contents: private anonymous memory reads as zeros afterwards.
void ReturnPages(const void *data, std::size_t bytes) {
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (begin + bytes) & ~(pageSize - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}
