/*
 * Replaces a root window property for the lifetime of an object and puts the former state back at
 * its end. The constructor saves the old value before writing the new one; the destructor rewrites
 * that value, or deletes the property if there was none. Each opens its own X connection, as the
 * property outlives the connection that set it.
 */
#include "WorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Runs change on the default display's root window with the _NET_WORKAREA atom.
template <typename Change> bool OnRoot(Change change) {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const bool done = change(display, DefaultRootWindow(display), workArea);
    // Waits until the server has handled the change, so a program started afterwards reads the new
    // value.
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}
} // namespace

WorkArea::WorkArea(const QRect &area) {
    set = OnRoot([&](Display *display, Window root, Atom workArea) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *value = nullptr;
        // A property that does not exist comes back with type None, which leaves hadOne false.
        if (XGetWindowProperty(display, root, workArea, 0, 1024, False, XA_CARDINAL, &type, &format,
                               &items, &after, &value) == Success &&
            type == XA_CARDINAL && format == 32) {
            hadOne = true;
            // Xlib hands 32-bit items as longs.
            previous = QByteArray(reinterpret_cast<const char *>(value),
                                  static_cast<int>(items * sizeof(long)));
            // XChangeProperty counts items, not bytes: one area is 4 items, but 32 bytes where a
            // long has 8.
            previousItems = static_cast<int>(items);
        }
        if (value)
            XFree(value);
        const long geometry[4] = {area.x(), area.y(), area.width(), area.height()};
        XChangeProperty(display, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(geometry), 4);
        return true;
    });
}

WorkArea::~WorkArea() {
    // Without a display nothing was changed, so there is nothing to undo.
    if (!set)
        return;
    OnRoot([&](Display *display, Window root, Atom workArea) {
        if (hadOne)
            XChangeProperty(display, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(previous.constData()),
                            previousItems);
        else
            XDeleteProperty(display, root, workArea);
        return true;
    });
}
