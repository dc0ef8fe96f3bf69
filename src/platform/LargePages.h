// Asking the system to back a large block of memory with large pages, where it has them: fewer
// page faults while the block is first filled (a time line of millions of rows), fewer misses of
// the address cache while it is read. And giving back the memory of a large block's part that is
// done with before the whole block is freed.
#pragma once

#include <cstddef>

// For the whole large pages inside [data, data + bytes), not yet touched best; a hint that may
// do nothing.
void AdviseLargePages(const void *data, std::size_t bytes);

// The whole pages inside [data, data + bytes) of a block from the heap will not be read again:
// their memory goes back to the system now (read again, they would hold zeros). A hint that may
// do nothing.
void ReturnPages(const void *data, std::size_t bytes);
