#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QDBusPendingCallWatcher;
class QThread;

// One screenshot asked of KWin over D-Bus (org.kde.KWin.ScreenShot2): the
// call carries the write end of a pipe, KWin answers with the picture's
// layout and then writes its raw pixels to the pipe, which are read off the
// main thread.
class KWinScreenshotRequest final : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        enum class Kind {
            succeeded,
            // The user gave up (KWin's own window picker).
            cancelled,
            // KWin does not let this program read the screen.
            refused,
            // Nothing answers for KWin's screenshot interface.
            unavailable,
            noAnswer,
            failed,
        };
        Kind kind = Kind::failed;
        QImage picture;
        // What went wrong, in KWin's or our words.
        QString error;
    };
    using Answer = std::function<void(const Outcome&)>;

    explicit KWinScreenshotRequest(QDBusConnection bus, QObject* parent = nullptr);
    // Drops the request: its answer never comes.
    ~KWinScreenshotRequest() override;
    KWinScreenshotRequest(const KWinScreenshotRequest&) = delete;
    KWinScreenshotRequest& operator=(const KWinScreenshotRequest&) = delete;

    // Calls `method` with `arguments`, then `options` and the pipe. The answer
    // comes once, from the event loop; no answer within `timeout` is one.
    void start(const QString& method, const QVariantList& arguments, const QVariantMap& options,
               std::chrono::milliseconds timeout, Answer answer);

private:
    void replied(QDBusPendingCallWatcher* watcher);
    void readPipe(qsizetype count);
    void pipeRead();
    void finish(const Outcome& outcome);
    void closeReadEnd();

    QDBusConnection bus_;
    Answer answer_;
    int readEnd_ = -1;
    QVariantMap results_;
    std::unique_ptr<QThread> reader_;
    std::atomic<bool> stopReading_{false};
    QByteArray bytes_;
    QString readError_;
};
