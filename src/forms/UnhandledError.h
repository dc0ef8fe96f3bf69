// What a handler does with a failure it did not expect (anything thrown out of it): it tells the
// user in an error box and the program goes on, instead of letting the exception end it.
#pragma once

#include <functional>

class QWidget;

// Runs handler; if it throws, runs onFailure (to bring the window to a safe state) and then shows
// the failure's text in an error box over parent.
void RunGuarded(QWidget *parent, const std::function<void()> &handler,
                const std::function<void()> &onFailure = {});
