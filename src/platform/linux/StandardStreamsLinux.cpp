#include "platform/StandardStreams.h"

#include <unistd.h>

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void UseStandardOutputForBytes() {}
