#include "platform/linux/LocalSocketReopenChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtDebug>

#include "platform/TemporaryDirectory.h"

namespace {

// A message, its line break, and a carriage return some clients put before it.
// A client that sends more than this without a line break is not one of ours.
constexpr qint64 maxLineLength = ReopenChannel::maxMessageLength + 2;
// Generous limits for a local socket; they only matter when the other side hangs.
constexpr int connectTimeoutMs = 2000;
constexpr int writeTimeoutMs = 2000;
constexpr int startupLockTimeoutMs = 10000;

// Whatever such a client sends next cannot be trusted to start on a line of its own.
void dropOverlongClient(QLocalSocket* client) {
    qWarning("Clipwren: closed a reopen-channel connection that sent a line longer than %d bytes",
             int(ReopenChannel::maxMessageLength));
    client->abort();
}

}  // namespace

LocalSocketReopenChannel::LocalSocketReopenChannel(TemporaryDirectory& directory, QObject* parent)
    : QObject(parent), directory_(directory) {}

LocalSocketReopenChannel::~LocalSocketReopenChannel() {
    if (server_) {
        server_->close();  // removes the socket file
    }
}

ReopenChannel::Role LocalSocketReopenChannel::claimOrForward(const QByteArray& message) {
    if (server_ && server_->isListening()) {
        return Role::primary;
    }
    // The other side reads lines: a line break inside would split the message.
    if (message.isEmpty() || message.size() > maxMessageLength || message.contains('\n') ||
        message.contains('\r')) {
        qWarning("Clipwren: a launch request that is not one short line cannot be passed on");
        return Role::unavailable;
    }
    const QByteArray line = message + '\n';
    const auto directory = directory_.path();
    if (!directory) {
        return Role::unavailable;
    }
    const QString socketPath = *directory + QStringLiteral("/reopen");

    // The common case, Clipwren already running, needs no lock.
    ForwardResult forwarded = forwardTo(socketPath, line);
    if (forwarded == ForwardResult::sent) {
        return Role::forwarded;
    }

    // Two launches at once must not both listen: the second listener would
    // silently replace the first one's socket. Whoever holds the lock decides.
    QLockFile startupLock(*directory + QStringLiteral("/reopen.lock"));
    if (!startupLock.tryLock(startupLockTimeoutMs)) {
        return forwardTo(socketPath, line) == ForwardResult::sent ? Role::forwarded
                                                                  : Role::unavailable;
    }
    forwarded = forwardTo(socketPath, line);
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

void LocalSocketReopenChannel::setMessageHandler(
    std::function<void(const QByteArray& message)> handler) {
    handler_ = std::move(handler);
    while (handler_ && !pendingMessages_.isEmpty()) {
        deliverMessage(pendingMessages_.takeFirst());
    }
}

LocalSocketReopenChannel::ForwardResult LocalSocketReopenChannel::forwardTo(
    const QString& socketPath, const QByteArray& line) {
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
    socket.write(line);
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
        QByteArray line = client->readLine(maxLineLength);
        if (line.endsWith('\n')) {
            line.chop(1);
            if (line.endsWith('\r')) {
                line.chop(1);
            }
        }
        if (line.size() > maxMessageLength) {
            dropOverlongClient(client);
            return;
        }
        // A blank line carries nothing; it is no request.
        if (!line.isEmpty()) {
            deliverMessage(line);
        }
    }
    if (client->bytesAvailable() > maxLineLength) {
        dropOverlongClient(client);
    }
}

void LocalSocketReopenChannel::deliverMessage(const QByteArray& message) {
    if (!handler_) {
        pendingMessages_.append(message);
        return;
    }
    // Through the main queue, so the handler never runs inside the socket's signal;
    // queued calls run in the order they were made, so messages keep theirs.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (handler_) {
                handler_(message);
            } else {
                pendingMessages_.append(message);
            }
        },
        Qt::QueuedConnection);
}
