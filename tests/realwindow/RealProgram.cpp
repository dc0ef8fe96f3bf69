/*
 * Runs a program as a child process and acts on its windows from outside, through the xdotool
 * command, Qt's screen grab and short-lived Xlib connections. Environment and arguments are merely
 * stored until start() hands them to the process, so they have to be set before it.
 * waitForWindow() yields the window id that key(), grab(), frame() and close() take, and
 * waitForExit() gathers the error output that standardError() returns.
 */
#include "RealProgram.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
// Gives the trimmed output, or an empty string when the tool cannot start or takes over five
// seconds. The exit code is not looked at, so callers judge by the text alone.
QString RunTool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(5000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}
} // namespace

RealProgram::RealProgram(QString programPath, QStringList wrapper)
    : program(std::move(programPath)), prefix(std::move(wrapper)),
      environment(QProcessEnvironment::systemEnvironment()) {
    // Removed so that settings of the test's own environment do not reach the program;
    // setEnvironment() can put either back.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("KORVEX_SIM"));
    process.setProcessChannelMode(QProcess::SeparateChannels);
}

RealProgram::~RealProgram() {
    // A program still running is ended here, so its windows do not stay on the screen for a later
    // search by title to find.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void RealProgram::setEnvironment(const QString &name, const QString &value) {
    environment.insert(name, value);
}

void RealProgram::setArguments(const QStringList &programArguments) {
    arguments = programArguments;
}

bool RealProgram::start() {
    process.setProcessEnvironment(environment);
    QStringList commandLine = prefix;
    commandLine << program << arguments;
    // The first word is what gets executed: with a wrapper, that is the wrapper, which receives
    // its own options, then the program path and arguments; with an empty prefix it is the program
    // itself.
    const QString executable = commandLine.takeFirst();
    process.start(executable, commandLine);
    return process.waitForStarted(5000);
}

unsigned long RealProgram::waitForWindow(const QString &title, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // xdotool reads the name as a regular expression; the anchors keep out windows whose title
    // merely contains this one.
    const QString pattern = QLatin1Char('^') + title + QLatin1Char('$');
    // Searches at least once, even with a timeout of 0, and checks the deadline only between
    // searches.
    do {
        const QString found = RunTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), pattern});
        // The output holds one id a line. RunTool has trimmed the final newline, so the last piece
        // is an id and not an empty string.
        if (!found.isEmpty())
            return found.split(QLatin1Char('\n')).last().toULong();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

bool RealProgram::windowExists(const QString &title) const {
    return !RunTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
                .isEmpty();
}

bool RealProgram::key(unsigned long window, const QString &keyName) const {
    const QString id = QString::number(window);
    // The key is sent below without a window id and so goes to whatever has the focus; the focus
    // has to be moved, and given time to settle, first.
    RunTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    QThread::msleep(100);
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keyName});
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

QImage RealProgram::grab(unsigned long window) const {
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(window).toImage() : QImage();
}

QRect RealProgram::frame(unsigned long window) const {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QRect found;
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    const ::Window root = DefaultRootWindow(display);
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates instead.
    if (XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
        found = QRect(x, y, attributes.width, attributes.height);
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *value = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                               0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            type == XA_CARDINAL && format == 32 && items == 4) {
            const auto *extents = reinterpret_cast<const long *>(value); // left right top bottom
            // A client area at 100,100 of 400 by 300 with extents 2, 2, 30, 2 becomes 98,70 of 404
            // by 332.
            found.adjust(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                         static_cast<int>(extents[1]), static_cast<int>(extents[3]));
        }
        if (value)
            XFree(value);
    }
    XCloseDisplay(display);
    return found;
}

bool RealProgram::close(unsigned long window) const {
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A nonzero
    // status says that it was sent, not that the window has closed.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

// Error output is read only once the program has ended, so standardError() stays empty until then;
// after a timeout a later call can still collect it.
int RealProgram::waitForExit(int timeoutMs) {
    if (!process.waitForFinished(timeoutMs))
        return -1;
    errors += process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString RealProgram::standardError() const {
    return QString::fromLocal8Bit(errors);
}
