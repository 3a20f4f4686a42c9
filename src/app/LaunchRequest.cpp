#include "app/LaunchRequest.h"

// A message is a verb, followed for a capture by the mode's word, separated by
// one space, in lower-case ASCII. Old and new builds can talk to each other
// without a version number: a later request gets a new verb (or a new word),
// which an older running instance does not understand and ignores, and
// "reopen" is the line every build has sent since the first one.
namespace {

const QByteArray reopenVerb = QByteArrayLiteral("reopen");
const QByteArray captureVerb = QByteArrayLiteral("capture");
const QByteArray settingsVerb = QByteArrayLiteral("settings");

}  // namespace

LaunchRequest LaunchRequest::reopen() {
    return LaunchRequest(Kind::reopen, std::nullopt);
}

LaunchRequest LaunchRequest::capture(CaptureMode mode) {
    return LaunchRequest(Kind::capture, mode);
}

LaunchRequest LaunchRequest::settings() {
    return LaunchRequest(Kind::settings, std::nullopt);
}

QByteArray LaunchRequest::toMessage() const {
    switch (kind_) {
        case Kind::reopen:
            return reopenVerb;
        case Kind::capture:
            return captureVerb + ' ' + modeWord(mode_.value_or(CaptureMode::area));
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
    const QByteArray capturePrefix = captureVerb + ' ';
    if (message.startsWith(capturePrefix)) {
        if (const auto mode = modeFromWord(message.mid(capturePrefix.size()))) {
            return capture(*mode);
        }
    }
    return std::nullopt;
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
