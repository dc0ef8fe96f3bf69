#include "platform/Platform.h"

#include <qpa/qwindowsysteminterface.h>

#include <windows.h>

// Qt's Windows event loop sends the events posted to it (a precise timer's tick, posted from the
// timer's own thread) before the input its window procedure has queued, and it queues input only
// as it takes the messages from the thread's queue, after the posted events. A key pressed during
// a long tick therefore waits in one of the two queues behind the next tick.
bool UserInputWaiting() {
    const DWORD inThreadQueue = HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON));
    return inThreadQueue != 0 || QWindowSystemInterface::windowSystemEventsQueued() > 0;
}
