// Drives the real adcview binary on the X server the test runs on: finds its windows by title,
// types keys into them, grabs their pixels and closes them as a window manager's close box does.
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

class RealProgram {
  public:
    // program: the binary; prefix: a wrapper to run it under (e.g. valgrind and its options).
    explicit RealProgram(QString program, QStringList prefix = {});
    ~RealProgram();

    void setEnvironment(const QString &name, const QString &value);
    void setArguments(const QStringList &arguments);
    bool start();

    // The X window id of the program's visible top-level window with this exact title, or 0 when
    // none showed within timeoutMs. The default allows for a program started under Wine on a
    // busy machine, which has been seen to take over 10 s to show its first window.
    unsigned long waitForWindow(const QString &title, int timeoutMs = 30000) const;
    bool windowExists(const QString &title) const;

    // Gives the window the keyboard focus and types a key (an xdotool key name: Return, Escape...).
    bool key(unsigned long window, const QString &keyName) const;
    // The window's client area as it stands on the screen.
    QImage grab(unsigned long window) const;
    // Where the window stands on the screen, frame and all: its client area grown by the frame
    // extents a window manager announces (_NET_FRAME_EXTENTS; none without one). Empty when
    // the window is gone.
    QRect frame(unsigned long window) const;
    // Sends WM_DELETE_WINDOW, what a window manager's close box sends.
    bool close(unsigned long window) const;

    // Waits for the program to end; its exit code, or -1 when it did not end normally in time.
    int waitForExit(int timeoutMs = 10000);
    QString standardError() const;

  private:
    QString program;
    QStringList prefix;
    QStringList arguments;
    QProcessEnvironment environment;
    QProcess process;
    QByteArray errors;
};
