// A console program's arguments as the user typed them, without starting a Qt application
// object (which the logger needs for nothing else, and which costs memory).
#pragma once

#include <QStringList>

// The arguments after the program's name.
QStringList CommandLineArguments(int argc, char *argv[]);
