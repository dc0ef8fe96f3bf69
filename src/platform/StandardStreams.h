// The standard streams of a console program as each system has them.
#pragma once

// Whether standard error is a terminal a person watches (the status line is drawn there) or a
// journal, a file or a pipe (only whole lines go there).
bool StandardErrorIsTerminal();

// Standard output's descriptor, and it made to pass bytes as they are (Windows would otherwise
// turn each "\n" into "\r\n").
inline constexpr int StandardOutputHandle = 1;
void UseStandardOutputForBytes();

// A write into a pipe whose reader has ended fails (see WriteFoundNoReader) instead of ending
// the program without a word, as Linux' default for it would.
void TakeClosedPipesAsWriteErrors();

// Whether the write into descriptor that has just failed found no reader at the pipe's other
// end: the program reading it has ended. Asked straight after the failure.
bool WriteFoundNoReader(int descriptor);
