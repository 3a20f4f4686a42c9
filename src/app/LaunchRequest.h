#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "models/CaptureMode.h"

// What a launch of the binary asks of Clipwren: show the capture toolbar as a
// reopen does, capture in one mode at once, open the settings window, or open
// a picture in the markup window. It
// owns the one-line message form in which a second launch hands it to the
// running instance.
class LaunchRequest {
public:
    enum class Kind { reopen, capture, settings, edit };

    // The longest delay a timed capture accepts, in seconds.
    static constexpr int longestDelaySeconds = 60;

    static LaunchRequest reopen();
    // A capture after a countdown of `delaySeconds` (0: at once).
    static LaunchRequest capture(CaptureMode mode, int delaySeconds = 0);
    // The last Area capture's area again, after `delaySeconds`; its text
    // instead of its picture when `recognizeText`.
    static LaunchRequest captureLastArea(int delaySeconds = 0, bool recognizeText = false);
    // A capture whose text is copied instead of its picture.
    static LaunchRequest captureText(CaptureMode mode, int delaySeconds = 0);
    static LaunchRequest settings();
    // Opens the picture at the absolute path in the markup window.
    static LaunchRequest edit(const QString& absolutePath);

    Kind kind() const { return kind_; }
    // Set for a capture request only.
    std::optional<CaptureMode> mode() const { return mode_; }
    int delaySeconds() const { return delaySeconds_; }
    // Set for a capture of the last area (whose mode is area).
    bool lastArea() const { return lastArea_; }
    // Whether a capture copies the text in its picture instead of the picture.
    bool recognizeText() const { return recognizeText_; }
    // Set for an edit request only.
    const QString& editPath() const { return editPath_; }

    // One line without its line break, e.g. "reopen", "capture area",
    // "capture screen delay 5", "capture last-area", "capture area text",
    // "settings", "edit /home/me/Pictures/shot%20one.png" (the path's bytes
    // percent-encoded, so it stays one word on one line).
    QByteArray toMessage() const;
    // Only the exact messages toMessage() makes are understood; anything else is no request.
    static std::optional<LaunchRequest> fromMessage(const QByteArray& message);

    // The mode's word on the command line and in messages: "area", "window", "screen".
    static QByteArray modeWord(CaptureMode mode);
    static std::optional<CaptureMode> modeFromWord(const QByteArray& word);
    // "last-area", in the place of a mode's word.
    static inline const QByteArray lastAreaWord = QByteArrayLiteral("last-area");

    bool operator==(const LaunchRequest&) const = default;

private:
    LaunchRequest(Kind kind, std::optional<CaptureMode> mode, int delaySeconds = 0)
        : kind_(kind), mode_(mode), delaySeconds_(delaySeconds) {}

    Kind kind_;
    std::optional<CaptureMode> mode_;
    int delaySeconds_ = 0;
    bool lastArea_ = false;
    bool recognizeText_ = false;
    QString editPath_;
};
