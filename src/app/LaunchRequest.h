#pragma once

#include <QByteArray>
#include <optional>

#include "models/CaptureMode.h"

// What a launch of the binary asks of Clipwren: show the capture toolbar as a
// reopen does, capture in one mode at once (the picture, or the text in it), or
// open the settings window. It
// owns the one-line message form in which a second launch hands it to the
// running instance.
class LaunchRequest {
public:
    enum class Kind { reopen, capture, settings };

    static LaunchRequest reopen();
    static LaunchRequest capture(CaptureMode mode);
    // A capture whose text is copied instead of its picture.
    static LaunchRequest captureText(CaptureMode mode);
    static LaunchRequest settings();

    Kind kind() const { return kind_; }
    // Set for a capture request only.
    std::optional<CaptureMode> mode() const { return mode_; }
    // Whether a capture copies the text in its picture instead of the picture.
    bool recognizeText() const { return recognizeText_; }

    // One line without its line break, e.g. "reopen", "capture area",
    // "capture screen text", "settings".
    QByteArray toMessage() const;
    // Only the exact messages toMessage() makes are understood; anything else is no request.
    static std::optional<LaunchRequest> fromMessage(const QByteArray& message);

    // The mode's word on the command line and in messages: "area", "window", "screen".
    static QByteArray modeWord(CaptureMode mode);
    static std::optional<CaptureMode> modeFromWord(const QByteArray& word);

    bool operator==(const LaunchRequest&) const = default;

private:
    LaunchRequest(Kind kind, std::optional<CaptureMode> mode, bool recognizeText = false)
        : kind_(kind), mode_(mode), recognizeText_(recognizeText) {}

    Kind kind_;
    std::optional<CaptureMode> mode_;
    bool recognizeText_ = false;
};
