#include "platform/linux/LocalSocketReopenChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "platform/TemporaryDirectory.h"

namespace {

const QByteArray requestLine = QByteArrayLiteral("reopen\n");
// A client that sends this much without a line break is not one of ours.
constexpr qint64 maxLineLength = 64;
// Generous limits for a local socket; they only matter when the other side hangs.
constexpr int connectTimeoutMs = 2000;
constexpr int writeTimeoutMs = 2000;
constexpr int startupLockTimeoutMs = 10000;

}  // namespace

LocalSocketReopenChannel::LocalSocketReopenChannel(TemporaryDirectory& directory, QObject* parent)
    : QObject(parent), directory_(directory) {}

LocalSocketReopenChannel::~LocalSocketReopenChannel() {
    if (server_) {
        server_->close();  // removes the socket file
    }
}

ReopenChannel::Role LocalSocketReopenChannel::claimOrForward() {
    if (server_ && server_->isListening()) {
        return Role::primary;
    }
    const auto directory = directory_.path();
    if (!directory) {
        return Role::unavailable;
    }
    const QString socketPath = *directory + QStringLiteral("/reopen");

    // The common case, Clipwren already running, needs no lock.
    ForwardResult forwarded = forwardTo(socketPath);
    if (forwarded == ForwardResult::sent) {
        return Role::forwarded;
    }

    // Two launches at once must not both listen: the second listener would
    // silently replace the first one's socket. Whoever holds the lock decides.
    QLockFile startupLock(*directory + QStringLiteral("/reopen.lock"));
    if (!startupLock.tryLock(startupLockTimeoutMs)) {
        return forwardTo(socketPath) == ForwardResult::sent ? Role::forwarded : Role::unavailable;
    }
    forwarded = forwardTo(socketPath);
    if (forwarded == ForwardResult::sent) {
        return Role::forwarded;
    }
    if (forwarded == ForwardResult::failed) {
        // Something is there but neither answers nor refuses: do not take its place.
        return Role::unavailable;
    }
    // Nobody listens: whatever socket file is left belongs to a process that is gone.
    QLocalServer::removeServer(socketPath);
    return listenOn(socketPath) ? Role::primary : Role::unavailable;
}

void LocalSocketReopenChannel::setReopenHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    for (; pendingRequests_ > 0 && handler_; --pendingRequests_) {
        deliverRequest();
    }
}

LocalSocketReopenChannel::ForwardResult LocalSocketReopenChannel::forwardTo(
    const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        switch (socket.error()) {
            case QLocalSocket::ServerNotFoundError:
            case QLocalSocket::ConnectionRefusedError:
                return ForwardResult::noServer;
            default:
                return ForwardResult::failed;
        }
    }
    socket.write(requestLine);
    // Written into the connection is enough: the server reads it even after we
    // have gone. Waiting for a reply would deadlock a server in our own thread.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(writeTimeoutMs)) {
            return ForwardResult::failed;
        }
    }
    socket.disconnectFromServer();
    return ForwardResult::sent;
}

bool LocalSocketReopenChannel::listenOn(const QString& socketPath) {
    auto server = std::make_unique<QLocalServer>();
    // Only our own user may connect (the socket's mode is 0700).
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this,
            &LocalSocketReopenChannel::acceptConnections);
    server_ = std::move(server);
    return true;
}

void LocalSocketReopenChannel::acceptConnections() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        // Parented to us, so a client that never finishes goes with the channel.
        client->setParent(this);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequests(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            readRequests(client);
            client->deleteLater();
        });
        readRequests(client);
    }
}

void LocalSocketReopenChannel::readRequests(QLocalSocket* client) {
    while (client->canReadLine()) {
        const QByteArray line = client->readLine(maxLineLength + 1).trimmed();
        if (line == "reopen") {
            deliverRequest();
        }
    }
    if (client->bytesAvailable() > maxLineLength) {
        client->abort();
    }
}

void LocalSocketReopenChannel::deliverRequest() {
    if (!handler_) {
        ++pendingRequests_;
        return;
    }
    // Through the main queue, so the handler never runs inside the socket's signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (handler_) {
                handler_();
            } else {
                ++pendingRequests_;
            }
        },
        Qt::QueuedConnection);
}
