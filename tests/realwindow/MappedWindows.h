// Every top-level window mapped on the X server from this object's construction on, as the root
// window reports it (MapNotify): a window shown for a single turn of a program's event loop is
// seen too, which searching for windows now and then misses.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <map>

using Display = struct _XDisplay;

class MappedWindows {
  public:
    struct Window {
        unsigned long id = 0;
        QSize size;    // as created or last configured before the map
        QString title; // WM_NAME, or empty when the window was gone before it could be read
    };

    MappedWindows();
    ~MappedWindows();
    MappedWindows(const MappedWindows &) = delete;
    MappedWindows &operator=(const MappedWindows &) = delete;

    // Reads what the server has reported so far; every window mapped since construction.
    QList<Window> seen();

  private:
    Display *display = nullptr;
    std::map<unsigned long, QSize> sizes;
    QList<Window> mapped;
};
