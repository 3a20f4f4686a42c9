/*
 * Builds a press and a release at the same point and sends them synchronously, so their handlers
 * have run when click returns.
 */
#include "support/MouseClicks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace MouseClicks {

void click(QWidget* widget, QPoint position) {
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // Qt's button state excludes the button just released, hence NoButton here.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace MouseClicks
