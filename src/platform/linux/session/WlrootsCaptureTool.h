#pragma once

#include <QList>
#include <QRect>
#include <functional>

#include "platform/CaptureTool.h"

// The capture program on a wlroots compositor (sway, Hyprland): the same
// clipwren-capture, told to select with slurp and read the pixels with grim.
// For a window capture it is given the windows the user can see, since only
// the compositor knows where they are.
class WlrootsCaptureTool final : public CaptureTool {
public:
    // Rectangles of the visible windows in the compositor's layout coordinates.
    using WindowBoxes = std::function<QList<QRect>()>;

    WlrootsCaptureTool(CaptureTool& program, WindowBoxes windowBoxes);

    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

    // The program's arguments for a launch with `arguments` (mode options first,
    // the output path last) when these windows are visible.
    static QStringList programArguments(const QStringList& arguments, const QList<QRect>& boxes);

private:
    CaptureTool& program_;
    WindowBoxes windowBoxes_;
};
