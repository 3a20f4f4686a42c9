#include "CaptureToolRunner.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <optional>

namespace {

constexpr int limitMs = 15000;

// XFixes numbers every cursor the server shows; the selection's crosshair
// gets a new number once it holds the pointer.
class CursorWatch {
public:
    CursorWatch() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        std::free(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr));
    }
    ~CursorWatch() { xcb_disconnect(connection_); }

    bool connected() const { return !xcb_connection_has_error(connection_); }

    std::optional<std::uint32_t> serial() const {
        if (xcb_connection_has_error(connection_)) {
            return std::nullopt;
        }
        auto* reply = xcb_xfixes_get_cursor_image_reply(
            connection_, xcb_xfixes_get_cursor_image(connection_), nullptr);
        if (!reply) {
            return std::nullopt;
        }
        const std::uint32_t value = reply->cursor_serial;
        std::free(reply);
        return value;
    }

private:
    xcb_connection_t* connection_;
};

CaptureToolRunner::Result resultOf(QProcess& process) {
    CaptureToolRunner::Result result;
    result.finished = process.waitForFinished(limitMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(limitMs);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

}  // namespace

CaptureToolRunner::Result CaptureToolRunner::run(const QStringList& arguments,
                                                 const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CLIPWREN_CAPTURE_BINARY), arguments);
    return resultOf(process);
}

CaptureToolRunner::CaptureToolRunner(const QStringList& arguments) : arguments_(arguments) {}

CaptureToolRunner::~CaptureToolRunner() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(limitMs);
    }
}

bool CaptureToolRunner::startSelecting() {
    const CursorWatch cursor;
    if (!cursor.connected()) {
        return false;
    }
    // The server may have no current cursor to report (after a window
    // manager quit, say); the selection's crosshair then is the first one.
    const std::optional<std::uint32_t> before = cursor.serial();
    process_.start(QStringLiteral(CLIPWREN_CAPTURE_BINARY), arguments_);
    if (!process_.waitForStarted(limitMs)) {
        return false;
    }
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        const std::optional<std::uint32_t> now = cursor.serial();
        if (now && now != before) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

CaptureToolRunner::Result CaptureToolRunner::finish() {
    return resultOf(process_);
}
