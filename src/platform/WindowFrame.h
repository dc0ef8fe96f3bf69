// The frame the system draws around a top-level window, as far as it is known before the window
// is first shown.
#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

// The frame's widths around form's client area, in the form's device-independent pixels. On
// Windows the native window is created for this (which does not show it): its style and the
// screen's DPI decide the frame. Under X11 a window manager frames a window only once it is
// mapped, and without one there is no frame: none is known.
QMargins FrameMarginsBeforeShow(QWidget *form);

// How far the frame of form, as the system shows it, stands from the middle of its screen, in
// device-independent pixels (rounded); none where the system does not tell. For a shown form.
QPoint FrameOffCentre(QWidget *form);

// How far the frame of form, as the system shows it, must move to lie inside its screen's work
// area (its top-left corner inside where it is larger), in device-independent pixels rounded
// away from zero; none where the system does not tell. For a shown form.
QPoint FrameOutsideWorkArea(QWidget *form);
