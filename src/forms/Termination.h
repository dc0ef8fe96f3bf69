// The application's request to terminate, as a form's handler makes it before the message loop
// runs: Qt ignores quit() then, so the entry reads the request and skips the loop instead of
// showing a window that is about to go.
#pragma once

void RequestTerminate();
bool TerminateRequested();
void ClearTerminateRequest();
