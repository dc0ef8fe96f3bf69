// Asking the system to back a large block of memory with large pages, where it has them: fewer
// page faults while the block is first filled (a time line of millions of rows), fewer misses of
// the address cache while it is read.
#pragma once

#include <cstddef>

// For the whole large pages inside [data, data + bytes), not yet touched best; a hint that may
// do nothing.
void AdviseLargePages(const void *data, std::size_t bytes);
