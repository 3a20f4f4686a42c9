#pragma once

#include <QPoint>

class QWidget;

// Mouse input for widget tests.
namespace MouseClicks {

// A left click at a point of a widget, delivered as the window system would:
// a press and a release, so a button's own hit test decides.
void click(QWidget* widget, QPoint position);

}  // namespace MouseClicks
