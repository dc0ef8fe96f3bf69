#include "platform/CommandLine.h"

QStringList CommandLineArguments(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]); // the system's encoding, UTF-8 here
    return arguments;
}
