#include "platform/LargePages.h"

// Windows gives large pages only to a program whose user holds the right to lock pages in memory,
// and only for memory that is allocated for it: none for the heap's blocks.
void AdviseLargePages(const void *, std::size_t) {}
