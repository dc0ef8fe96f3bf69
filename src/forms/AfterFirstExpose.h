// Work that must not hold up a window's first picture.
#pragma once

#include <functional>

class QWidget;

// Runs work once, from the event loop, after the shown window's first expose has been handled
// (its first picture drawn and sent to the screen). Called after show(); on a window that is
// not shown, or already exposed, work just waits for the loop. Dropped if the window goes first.
void RunAfterFirstExpose(QWidget *window, std::function<void()> work);
