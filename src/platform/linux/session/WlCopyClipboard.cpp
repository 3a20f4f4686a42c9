#include "platform/linux/session/WlCopyClipboard.h"

#include <unistd.h>

#include <QProcess>
#include <QtDebug>
#include <utility>

#include "platform/linux/ClipwrenCaptureTool.h"

namespace {

constexpr int startTimeoutMs = 5000;

}  // namespace

WlCopyClipboard::WlCopyClipboard(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

WlCopyClipboard::~WlCopyClipboard() {
    endServer();
}

bool WlCopyClipboard::offer(const QByteArray& png, quint64 key) {
    return serve(png, QStringLiteral("image/png"), key);
}

bool WlCopyClipboard::offerText(const QString& text) {
    // No picture of ours is on the clipboard then: no key holds it.
    return serve(text.toUtf8(), QStringLiteral("text/plain;charset=utf-8"), 0);
}

bool WlCopyClipboard::serve(const QByteArray& bytes, const QString& type, quint64 key) {
    endServer();
    auto* server = new QProcess(this);
    // It stays our child (--foreground), so it ends when we take the picture
    // back or quit, and never lingers after a crash of ours.
    server->setProgram(program_);
    server->setArguments({QStringLiteral("--foreground"), QStringLiteral("--type"), type});
    // It writes nothing but its complaints, which belong in our log.
    server->setProcessChannelMode(QProcess::ForwardedChannels);
    const pid_t parent = ::getpid();
    server->setChildProcessModifier([parent] { ClipwrenCaptureTool::bindLifetimeTo(parent); });
    QObject::connect(server, &QProcess::finished, server, &QObject::deleteLater);
    QObject::connect(server, &QProcess::errorOccurred, server,
                     [server](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             server->deleteLater();
                         }
                     });
    server->start();
    if (!server->waitForStarted(startTimeoutMs)) {
        qWarning().noquote() << QStringLiteral(
                                    "Clipwren: %1 could not be started (%2); install "
                                    "wl-clipboard to copy screenshots")
                                    .arg(program_, server->errorString());
        server->deleteLater();
        return false;
    }
    // wl-copy reads the whole picture before it offers it; the pipe takes it
    // from the event loop, so a large one does not hold us up here.
    server->write(bytes);
    server->closeWriteChannel();
    server_ = server;
    key_ = key;
    return true;
}

void WlCopyClipboard::clear() {
    endServer();
}

bool WlCopyClipboard::holds(quint64 key) const {
    // wl-copy ends as soon as the compositor tells it something else was copied.
    return server_ && server_->state() != QProcess::NotRunning && key_ == key;
}

void WlCopyClipboard::endServer() {
    if (server_) {
        QProcess* server = server_;
        server_.clear();
        // Killing the source makes the compositor drop the offer with it.
        server->disconnect(this);
        server->kill();
        server->waitForFinished(1000);
        server->deleteLater();
    }
    key_ = 0;
}
