// The real-window helpers for scripts: wait for a window by title, type a key into it, grab its
// client area to a PNG, or close it as a window manager's close box does.
// Usage: window_tool wait TITLE | key WINDOW KEY | grab WINDOW FILE | close WINDOW

#include "RealProgram.h"

#include <QGuiApplication>
#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: window_tool wait TITLE | key WINDOW KEY | grab WINDOW FILE | "
                         "close WINDOW\n");
    return 2;
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments().mid(1);
    if (arguments.size() < 2)
        return Usage();
    const QString &command = arguments[0];
    const RealProgram windows{QString()}; // only its window helpers; it starts nothing
    const unsigned long window = arguments[1].toULong();

    if (command == QLatin1String("wait") && arguments.size() == 2) {
        const unsigned long found = windows.waitForWindow(arguments[1]);
        if (found)
            std::printf("%lu\n", found);
        return found ? 0 : 1;
    }
    if (command == QLatin1String("key") && arguments.size() == 3 && window)
        return windows.key(window, arguments[2]) ? 0 : 1;
    if (command == QLatin1String("grab") && arguments.size() == 3 && window) {
        const QImage shot = windows.grab(window);
        return !shot.isNull() && shot.save(arguments[2]) ? 0 : 1;
    }
    if (command == QLatin1String("close") && arguments.size() == 2 && window)
        return windows.close(window) ? 0 : 1;
    return Usage();
}
