#pragma once

#include <QList>
#include <QPointF>
#include <Qt>

class MarkupCanvas;

// The pointer on a markup canvas, at points of its picture.
namespace MarkupPointer {

// The left button goes down at the path's first point, moves through the
// rest, and comes up at its last; one point is a click.
void drag(MarkupCanvas& canvas, const QList<QPointF>& picturePath,
          Qt::KeyboardModifiers modifiers = {});

}  // namespace MarkupPointer
