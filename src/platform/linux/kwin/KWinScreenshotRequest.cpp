#include "platform/linux/kwin/KWinScreenshotRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/linux/kwin/KWinRawPicture.h"

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString screenshotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString screenshotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

// How long KWin may pause while writing the pixels before we give up.
constexpr std::chrono::seconds longestPause(10);

using Kind = KWinScreenshotRequest::Outcome::Kind;

Kind kindOfError(const QString& name) {
    if (name == QStringLiteral("org.kde.KWin.ScreenShot2.Error.Cancelled")) {
        return Kind::cancelled;
    }
    // KWin names it NoAuthorized; the bus's own refusal means the same.
    if (name.startsWith(screenshotInterface + QStringLiteral(".Error.")) &&
        name.contains(QStringLiteral("Authorized"))) {
        return Kind::refused;
    }
    if (name == QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) {
        return Kind::refused;
    }
    for (const char* missing : {"ServiceUnknown", "UnknownObject", "UnknownMethod",
                                "UnknownInterface", "NameHasNoOwner"}) {
        if (name == QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(missing)) {
            return Kind::unavailable;
        }
    }
    if (name == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
        name == QStringLiteral("org.freedesktop.DBus.Error.Timeout")) {
        return Kind::noAnswer;
    }
    return Kind::failed;
}

// Reads `count` bytes from `fd` into `into`; says what went wrong, or nothing.
QString readExactly(int fd, qsizetype count, QByteArray& into, const std::atomic<bool>& stop) {
    into.resize(count);
    qsizetype done = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (done < count) {
        if (stop) {
            return QStringLiteral("dropped");
        }
        pollfd ready{fd, POLLIN, 0};
        // Short slices, so that a dropped request stops soon.
        const int polled = poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (polled <= 0) {
            if (std::chrono::steady_clock::now() - lastProgress > longestPause) {
                return QStringLiteral("KWin stopped sending the picture");
            }
            continue;
        }
        const ssize_t got = read(fd, into.data() + done, size_t(count - done));
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (got == 0) {
            return QStringLiteral("the picture ended after %1 of %2 bytes").arg(done).arg(count);
        }
        done += got;
        lastProgress = std::chrono::steady_clock::now();
    }
    return {};
}

}  // namespace

KWinScreenshotRequest::KWinScreenshotRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

KWinScreenshotRequest::~KWinScreenshotRequest() {
    stopReading_ = true;
    if (reader_) {
        reader_->wait();
    }
    closeReadEnd();
}

void KWinScreenshotRequest::closeReadEnd() {
    if (readEnd_ >= 0) {
        close(readEnd_);
        readEnd_ = -1;
    }
}

void KWinScreenshotRequest::start(const QString& method, const QVariantList& arguments,
                                  const QVariantMap& options, std::chrono::milliseconds timeout,
                                  Answer answer) {
    answer_ = std::move(answer);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QTimer::singleShot(0, this, [this, why] { finish({Kind::failed, {}, why}); });
        return;
    }
    readEnd_ = ends[0];
    QDBusMessage call =
        QDBusMessage::createMethodCall(kwinService, screenshotPath, screenshotInterface, method);
    QVariantList all = arguments;
    all << options;
    // The message holds its own copy of the write end: ours goes at once, so
    // that the pipe ends when KWin is done with it.
    all << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    close(ends[1]);
    call.setArguments(all);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &KWinScreenshotRequest::replied);
}

void KWinScreenshotRequest::replied(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QVariantMap> reply = *watcher;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        finish({kindOfError(error.name()),
                {},
                error.message().isEmpty() ? error.name() : error.message()});
        return;
    }
    results_ = reply.value();
    QString error;
    const std::optional<qsizetype> count = KWinRawPicture::byteCount(results_, error);
    if (!count) {
        finish({Kind::failed, {}, QStringLiteral("the picture is unusable: %1").arg(error)});
        return;
    }
    readPipe(*count);
}

void KWinScreenshotRequest::readPipe(qsizetype count) {
    const int fd = readEnd_;
    reader_.reset(QThread::create(
        [this, fd, count] { readError_ = readExactly(fd, count, bytes_, stopReading_); }));
    connect(reader_.get(), &QThread::finished, this, &KWinScreenshotRequest::pipeRead);
    reader_->start();
}

void KWinScreenshotRequest::pipeRead() {
    closeReadEnd();
    if (!readError_.isEmpty()) {
        bytes_.clear();
        finish({Kind::failed, {}, readError_});
        return;
    }
    QString error;
    QImage picture = KWinRawPicture::decode(results_, bytes_, error);
    bytes_.clear();
    if (picture.isNull()) {
        finish({Kind::failed, {}, QStringLiteral("the picture is unusable: %1").arg(error)});
        return;
    }
    finish({Kind::succeeded, std::move(picture), {}});
}

void KWinScreenshotRequest::finish(const Outcome& outcome) {
    closeReadEnd();
    if (Answer answer = std::exchange(answer_, nullptr)) {
        answer(outcome);
    }
}
