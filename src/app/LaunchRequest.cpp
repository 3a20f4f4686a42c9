#include "app/LaunchRequest.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

#include "models/WholeNumber.h"

// A message is a verb, followed for a capture by the mode's word (or
// "last-area") and its further words in a fixed order: "delay" and its seconds
// for a timed capture, then "text" for one whose text is copied; separated by
// one space, in lower-case ASCII. Old and new builds can talk to each other without
// a version number: a later request gets a new verb (or a new word), which an
// older running instance does not understand and ignores, and "reopen" is the
// line every build has sent since the first one.
namespace {

const QByteArray reopenVerb = QByteArrayLiteral("reopen");
const QByteArray captureVerb = QByteArrayLiteral("capture");
const QByteArray settingsVerb = QByteArrayLiteral("settings");
const QByteArray editVerb = QByteArrayLiteral("edit");
const QByteArray delayWord = QByteArrayLiteral("delay");
const QByteArray textWord = QByteArrayLiteral("text");

// The seconds of a delay as toMessage() writes them: 1 to 60, no sign, no
// leading zero.
std::optional<int> delayFromWord(const QByteArray& word) {
    if (word.startsWith('0')) {
        return std::nullopt;
    }
    const std::optional<int> seconds = parseWholeNumber(QString::fromLatin1(word), 2);
    if (!seconds || *seconds > LaunchRequest::longestDelaySeconds) {
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

LaunchRequest LaunchRequest::reopen() {
    return LaunchRequest(Kind::reopen, std::nullopt);
}

LaunchRequest LaunchRequest::capture(CaptureMode mode, int delaySeconds) {
    return LaunchRequest(Kind::capture, mode, std::clamp(delaySeconds, 0, longestDelaySeconds));
}

LaunchRequest LaunchRequest::captureLastArea(int delaySeconds, bool recognizeText) {
    LaunchRequest request = capture(CaptureMode::area, delaySeconds);
    request.lastArea_ = true;
    request.recognizeText_ = recognizeText;
    return request;
}

LaunchRequest LaunchRequest::captureText(CaptureMode mode, int delaySeconds) {
    LaunchRequest request = capture(mode, delaySeconds);
    request.recognizeText_ = true;
    return request;
}

LaunchRequest LaunchRequest::settings() {
    return LaunchRequest(Kind::settings, std::nullopt);
}

LaunchRequest LaunchRequest::edit(const QString& absolutePath) {
    LaunchRequest request(Kind::edit, std::nullopt);
    request.editPath_ = absolutePath;
    return request;
}

QByteArray LaunchRequest::toMessage() const {
    switch (kind_) {
        case Kind::reopen:
            return reopenVerb;
        case Kind::capture: {
            QByteArray message =
                captureVerb + ' ' +
                (lastArea_ ? lastAreaWord : modeWord(mode_.value_or(CaptureMode::area)));
            if (delaySeconds_ > 0) {
                message += ' ' + delayWord + ' ' + QByteArray::number(delaySeconds_);
            }
            if (recognizeText_) {
                message += ' ' + textWord;
            }
            return message;
        }
        case Kind::settings:
            return settingsVerb;
        case Kind::edit:
            return editVerb + ' ' + QFile::encodeName(editPath_).toPercentEncoding("/");
    }
    return {};
}

std::optional<LaunchRequest> LaunchRequest::fromMessage(const QByteArray& message) {
    if (message == reopenVerb) {
        return reopen();
    }
    if (message == settingsVerb) {
        return settings();
    }
    const QList<QByteArray> words = message.split(' ');
    if (words.first() == editVerb) {
        // Only what toMessage() writes: one word, encoded, naming an absolute path.
        if (words.size() != 2 || words.at(1).isEmpty() ||
            words.at(1) != QByteArray::fromPercentEncoding(words.at(1)).toPercentEncoding("/")) {
            return std::nullopt;
        }
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(words.at(1)));
        if (!QDir::isAbsolutePath(path) || path.contains(QChar::Null)) {
            return std::nullopt;
        }
        return edit(QDir::cleanPath(path));
    }
    if (words.first() != captureVerb || words.size() < 2) {
        return std::nullopt;
    }
    const bool lastArea = words.at(1) == lastAreaWord;
    const auto mode = lastArea ? std::optional(CaptureMode::area) : modeFromWord(words.at(1));
    if (!mode) {
        return std::nullopt;
    }
    // Every word in its place: an empty word (two spaces, a trailing space) is no word.
    qsizetype next = 2;
    int seconds = 0;
    if (next < words.size() && words.at(next) == delayWord) {
        const auto delay =
            next + 1 < words.size() ? delayFromWord(words.at(next + 1)) : std::nullopt;
        if (!delay) {
            return std::nullopt;
        }
        seconds = *delay;
        next += 2;
    }
    const bool text = next < words.size() && words.at(next) == textWord;
    if (text) {
        ++next;
    }
    if (next != words.size()) {
        return std::nullopt;
    }
    LaunchRequest request = lastArea ? captureLastArea(seconds) : capture(*mode, seconds);
    request.recognizeText_ = text;
    return request;
}

QByteArray LaunchRequest::modeWord(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::area:
            return QByteArrayLiteral("area");
        case CaptureMode::window:
            return QByteArrayLiteral("window");
        case CaptureMode::fullScreen:
            return QByteArrayLiteral("screen");
    }
    return {};
}

std::optional<CaptureMode> LaunchRequest::modeFromWord(const QByteArray& word) {
    for (const CaptureMode mode : CaptureModes::allCases) {
        if (modeWord(mode) == word) {
            return mode;
        }
    }
    return std::nullopt;
}
