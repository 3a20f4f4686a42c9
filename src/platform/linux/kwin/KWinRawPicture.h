#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <optional>

// The raw pixels KWin writes to the pipe of a screenshot request, as its
// answer describes them ("type" raw, "width", "height", "stride" and
// "format", a QImage format number).
namespace KWinRawPicture {

// How many bytes to read from the pipe for an answer, or nothing (with
// `error` saying why) when it describes no picture Clipwren can read.
std::optional<qsizetype> byteCount(const QVariantMap& results, QString& error);

// The picture, a copy of `bytes` laid out as the answer says; a null image
// (with `error` saying why) when they do not make one.
QImage decode(const QVariantMap& results, const QByteArray& bytes, QString& error);

}  // namespace KWinRawPicture
