// Opening the window system: a start where Qt cannot open its platform (no display, a display
// that names no server) ends with one line on stderr and status 1 instead of Qt's paragraph and
// an abort with a core dump. A platform that opens is left entirely to Qt.
#pragma once

#include <QString>
#include <optional>
#include <vector>

// Held while QApplication is constructed: Qt's messages from that time are held back, shown as
// they were once the platform is open, or turned into the one line if it could not be opened.
class WindowSystemStart {
  public:
    // program: the name that starts the one line ("adcview: cannot open a window: ...").
    explicit WindowSystemStart(const char *program = "adcview");
    ~WindowSystemStart();
    WindowSystemStart(const WindowSystemStart &) = delete;
    WindowSystemStart &operator=(const WindowSystemStart &) = delete;

    // The platform is open: Qt's held-back messages go out as Qt would have shown them.
    void opened();
};

// One thing Qt or a platform plugin said while the platform was opened.
struct PlatformMessage {
    QString category; // "qt.qpa.xcb", "qt.qpa.plugin", ... (empty where the plugin gave none)
    QString text;
};

// Why no window can be opened, in a few words, from what was said before Qt gave up; nothing
// where Qt's own report should stand. Defined per system (linux/, windows/).
std::optional<QString> CannotOpenWindowReason(const std::vector<PlatformMessage> &said);
