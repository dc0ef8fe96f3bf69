#include "MappedWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// A window may be destroyed before its name is read: that error is expected, not fatal.
int IgnoreError(Display *, XErrorEvent *) {
    return 0;
}

QString NameOf(Display *display, ::Window window) {
    const auto previous = XSetErrorHandler(IgnoreError);
    char *name = nullptr;
    QString title;
    if (XFetchName(display, window, &name) && name)
        title = QString::fromLocal8Bit(name);
    if (name)
        XFree(name);
    XSync(display, False);
    XSetErrorHandler(previous);
    return title;
}
} // namespace

MappedWindows::MappedWindows() : display(XOpenDisplay(nullptr)) {
    if (!display)
        return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False); // selected before anything that follows is started
}

MappedWindows::~MappedWindows() {
    if (display)
        XCloseDisplay(display);
}

QList<MappedWindows::Window> MappedWindows::seen() {
    if (!display)
        return mapped;
    XSync(display, False);
    const ::Window root = DefaultRootWindow(display);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // The sizes come with the events themselves, so a window already gone is still known.
        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
            sizes[event.xcreatewindow.window] =
                QSize(event.xcreatewindow.width, event.xcreatewindow.height);
        else if (event.type == ConfigureNotify && event.xconfigure.event == root)
            sizes[event.xconfigure.window] = QSize(event.xconfigure.width, event.xconfigure.height);
        else if (event.type == MapNotify && event.xmap.event == root)
            mapped.append(
                {event.xmap.window, sizes[event.xmap.window], NameOf(display, event.xmap.window)});
    }
    return mapped;
}
