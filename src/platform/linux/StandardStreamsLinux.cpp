#include "platform/StandardStreams.h"

#include <csignal>
#include <poll.h>
#include <unistd.h>

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void UseStandardOutputForBytes() {}

void TakeClosedPipesAsWriteErrors() {
    std::signal(SIGPIPE, SIG_IGN);
}

// A pipe with no reader left reports an error condition on its writing end, whatever the last
// call left in errno.
bool WriteFoundNoReader(int descriptor) {
    pollfd end{descriptor, POLLOUT, 0};
    return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
}
