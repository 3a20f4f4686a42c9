#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

// How failure messages show Qt's values: "302x202", "302x202+700+350" and a
// string's text instead of the bytes of the object.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << 'x' << size.height();
}

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
