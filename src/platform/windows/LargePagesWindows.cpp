#include "platform/LargePages.h"

// Windows gives large pages only to a program whose user holds the right to lock pages in memory,
// and only for memory that is allocated for it: none for the heap's blocks.
void AdviseLargePages(const void *, std::size_t) {}

// The heap's blocks are the heap's: their pages go back when the block is freed.
void ReturnPages(const void *, std::size_t) {}
