#include "TestSupport.h"

#include "DetectUnit/DetectUnit.h"
#include "MainUnit/MainUnit.h"
#include "forms/Beep.h"
#include "forms/Termination.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

void ResetProgramState() {
    Korvex().reset();
    ClearTerminateRequest();
    DeviceCompatible.fill(false);
    DeviceIndex = AutoDeviceIndex;
    VoltLabels.clear();
    CountBars.clear();
    QApplication::setQuitOnLastWindowClosed(false);
}

struct ModalDriver::State {
    std::function<void(QWidget *)> action;
    QTimer poll;
    QElapsedTimer clock;
    int guardMs = 0;
    bool ran = false;
    bool guardFired = false;
};

ModalDriver::ModalDriver(std::function<void(QWidget *)> action, int guardMs) : state(new State) {
    state->action = std::move(action);
    state->guardMs = guardMs;
    state->clock.start();
    state->poll.setInterval(10);
    QObject::connect(&state->poll, &QTimer::timeout, [s = state] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && !s->ran) {
            s->ran = true;
            s->clock.restart();
            s->action(modal);
            return;
        }
        if (s->clock.elapsed() > s->guardMs) {
            s->poll.stop();
            if (modal) {
                s->guardFired = true;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        }
    });
    state->poll.start();
}

ModalDriver::~ModalDriver() {
    delete state;
}

bool ModalDriver::ran() const {
    return state->ran;
}

bool ModalDriver::guardFired() const {
    return state->guardFired;
}

namespace {
int Beeps = 0;
void CountBeep() {
    ++Beeps;
}
} // namespace

BeepCounter::BeepCounter() {
    Beeps = 0;
    SetBeepSound(&CountBeep);
}

BeepCounter::~BeepCounter() {
    SetBeepSound(nullptr);
}

int BeepCounter::count() const {
    return Beeps;
}

void ScriptAutoDevice(std::uint32_t result, std::uint32_t productId) {
    DeviceAnswer answer;
    answer.result = result;
    answer.productId = productId;
    Korvex().devices[AutoDeviceIndex] = answer;
}

void ScriptSlot(int slot, std::uint32_t productId, const std::string &name) {
    DeviceAnswer answer;
    answer.productId = productId;
    answer.name = name;
    Korvex().devices[static_cast<std::uint32_t>(slot)] = answer;
    Korvex().deviceMask |= 1u << slot;
}
