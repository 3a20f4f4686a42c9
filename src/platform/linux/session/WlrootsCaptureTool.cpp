#include "platform/linux/session/WlrootsCaptureTool.h"

#include <utility>

WlrootsCaptureTool::WlrootsCaptureTool(CaptureTool& program, WindowBoxes windowBoxes)
    : program_(program), windowBoxes_(std::move(windowBoxes)) {}

CaptureTool::Launch WlrootsCaptureTool::launch(const QStringList& arguments,
                                               Completion completion) {
    const bool windowMode = arguments.contains(QStringLiteral("window"));
    const QList<QRect> boxes = windowMode && windowBoxes_ ? windowBoxes_() : QList<QRect>();
    return program_.launch(programArguments(arguments, boxes), std::move(completion));
}

void WlrootsCaptureTool::terminateAll() {
    program_.terminateAll();
}

QStringList WlrootsCaptureTool::programArguments(const QStringList& arguments,
                                                 const QList<QRect>& boxes) {
    QStringList result{QStringLiteral("--backend"), QStringLiteral("wlroots")};
    // The output path stays last, where the program expects it.
    result += arguments.mid(0, qMax(0, arguments.size() - 1));
    for (const QRect& box : boxes) {
        if (box.isEmpty()) {
            continue;
        }
        result += {QStringLiteral("--window-box"), QStringLiteral("%1,%2,%3,%4")
                                                       .arg(box.x())
                                                       .arg(box.y())
                                                       .arg(box.width())
                                                       .arg(box.height())};
    }
    if (!arguments.isEmpty()) {
        result += arguments.last();
    }
    return result;
}
