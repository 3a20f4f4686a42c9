#pragma once

#include <QJsonDocument>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// What sway's layout tree (GET_TREE) and output list (GET_OUTPUTS) say about
// the screen, in sway's layout coordinates: logical pixels, the origin at the
// top-left of the layout, the same space as the outputs' rectangles.
class SwayTree {
public:
    struct Output {
        QString name;
        QRect rect;  // logical
        qreal scale = 1;
        bool focused = false;

        friend bool operator==(const Output&, const Output&) = default;
    };

    // The windows the user can see now, front to back: views sway calls
    // visible, on the shown workspace of each active output (the scratchpad's
    // hidden workspace is none of them). Each is its node's "rect", which is
    // the window with its frame: the border and title bar sway draws around
    // the client's surface, which is what the user sees as the window and
    // what a window capture on X11 takes too. The client's own area
    // ("window_rect") would cut the frame off; "deco_rect" is the title bar alone.
    static QList<QRect> visibleWindows(const QJsonDocument& tree);

    // The active outputs in sway's order, and the one with the focus.
    static QList<Output> activeOutputs(const QJsonDocument& outputs);
    static std::optional<Output> focusedOutput(const QJsonDocument& outputs);
};
