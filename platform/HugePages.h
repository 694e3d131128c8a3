#pragma once

#include <cstddef>

/// Blocks at least this large are asked to come in transparent huge pages.
inline constexpr std::size_t HugeBlockSize = std::size_t(4) << 20;

/// Asks the kernel to back the block with 2 MB pages instead of 4 KB ones, with
/// QUILLNOTE_HUGE_PAGES set: a tenth of the time to fault in the text of a large file where
/// the kernel has free huge pages at hand, several times that of small pages where each must
/// come from the machine below (a virtual machine that hands free memory back), so not by
/// default. Call it before the block is first written; only the whole 2 MB stretches inside
/// it are advised. Blocks smaller than HugeBlockSize are left alone: a huge page under a few
/// kilobytes of small allocations would keep a whole 2 MB resident. Does nothing off Linux.
void adviseHugePages(void *block, std::size_t size);
