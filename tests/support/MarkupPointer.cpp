/*
 * Turns a path in picture coordinates into synchronous mouse events on the canvas. The path needs
 * at least one point, since its first and last are read unchecked.
 */
#include "support/MarkupPointer.h"

#include <QApplication>
#include <QMouseEvent>

#include "views/markup/MarkupCanvas.h"

void MarkupPointer::drag(MarkupCanvas& canvas, const QList<QPointF>& picturePath,
                         Qt::KeyboardModifiers modifiers) {
    const auto send = [&](QEvent::Type type, QPointF picturePoint, Qt::MouseButtons buttons) {
        // Converted anew for each event, so a mapping that changes during the drag is followed.
        const QPointF at = canvas.toCanvas(picturePoint);
        QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, picturePath.first(), Qt::LeftButton);
    for (qsizetype i = 1; i < picturePath.size(); ++i) {
        send(QEvent::MouseMove, picturePath.at(i), Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, picturePath.last(), Qt::NoButton);
}
