#pragma once

#include <QRect>
#include <QString>
#include <optional>

// An area of the screens in the one text form the capture tool, the settings
// file and the command line share: "X,Y,W,H", whole numbers, the corner
// possibly negative (a monitor left of or above the primary one), the size
// above 0.
namespace ScreenArea {

QString toText(const QRect& area);
// Nothing for anything toText() would not write (a line break at the end
// aside), or for an area whose far edges are no numbers.
std::optional<QRect> fromText(QStringView text);

}  // namespace ScreenArea
