// The standard streams of a console program as each system has them.
#pragma once

// Whether standard error is a terminal a person watches (the status line is drawn there) or a
// journal, a file or a pipe (only whole lines go there).
bool StandardErrorIsTerminal();

// Standard output's descriptor, and it made to pass bytes as they are (Windows would otherwise
// turn each "\n" into "\r\n").
inline constexpr int StandardOutputHandle = 1;
void UseStandardOutputForBytes();
