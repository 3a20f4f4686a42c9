#include "app/LaunchRequest.h"

#include <QList>

// A message is a verb, followed for a capture by the mode's word and then the
// capture's further words in a fixed order ("text" last), separated by one
// space, in lower-case ASCII. Old and new builds can talk to each other
// without a version number: a later request gets a new verb (or a new word),
// which an older running instance does not understand and ignores, and
// "reopen" is the line every build has sent since the first one.
namespace {

const QByteArray reopenVerb = QByteArrayLiteral("reopen");
const QByteArray captureVerb = QByteArrayLiteral("capture");
const QByteArray settingsVerb = QByteArrayLiteral("settings");
const QByteArray textWord = QByteArrayLiteral("text");

}  // namespace

LaunchRequest LaunchRequest::reopen() {
    return LaunchRequest(Kind::reopen, std::nullopt);
}

LaunchRequest LaunchRequest::capture(CaptureMode mode) {
    return LaunchRequest(Kind::capture, mode);
}

LaunchRequest LaunchRequest::captureText(CaptureMode mode) {
    return LaunchRequest(Kind::capture, mode, true);
}

LaunchRequest LaunchRequest::settings() {
    return LaunchRequest(Kind::settings, std::nullopt);
}

QByteArray LaunchRequest::toMessage() const {
    switch (kind_) {
        case Kind::reopen:
            return reopenVerb;
        case Kind::capture: {
            QByteArray message = captureVerb + ' ' + modeWord(mode_.value_or(CaptureMode::area));
            if (recognizeText_) {
                message += ' ' + textWord;
            }
            return message;
        }
        case Kind::settings:
            return settingsVerb;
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
    // Every word in its place: an empty word (two spaces, a trailing space) is no word.
    const QList<QByteArray> words = message.split(' ');
    if (words.size() < 2 || words[0] != captureVerb) {
        return std::nullopt;
    }
    const auto mode = modeFromWord(words[1]);
    if (!mode) {
        return std::nullopt;
    }
    qsizetype next = 2;
    const bool text = next < words.size() && words[next] == textWord;
    if (text) {
        ++next;
    }
    if (next != words.size()) {
        return std::nullopt;
    }
    return LaunchRequest(Kind::capture, mode, text);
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
