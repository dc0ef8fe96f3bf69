// A work area for the X screen the tests run on, as a desktop's panels leave one: the root
// window's _NET_WORKAREA, which programs read as the screen's available area.
#pragma once

#include <QByteArray>
#include <QRect>

class WorkArea {
  public:
    // Sets area as the work area; the property as it was comes back at destruction.
    explicit WorkArea(const QRect &area);
    ~WorkArea();
    WorkArea(const WorkArea &) = delete;
    WorkArea &operator=(const WorkArea &) = delete;

    bool isSet() const { return set; }

  private:
    bool set = false;
    bool hadOne = false;
    QByteArray previous; // the previous value's 32-bit items, as the server gave them
    int previousItems = 0;
};
