#include "platform/linux/LocalSocketReopenChannel.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtDebug>
#include <algorithm>

#include "platform/Scheduler.h"
#include "platform/TemporaryDirectory.h"

namespace {

// A message, its line break, and a carriage return some clients put before it.
// A client that sends more than this without a line break is not one of ours.
constexpr qint64 maxLineLength = ReopenChannel::maxMessageLength + 2;
// Generous limits for a local socket; they only matter when the other side hangs.
constexpr int connectTimeoutMs = 2000;
constexpr int writeTimeoutMs = 2000;
constexpr int startupLockTimeoutMs = 10000;
// Retries of a server that cannot listen again slow down to this.
constexpr std::chrono::milliseconds longestRelistenDelay{60000};

bool isSocket(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

LocalSocketReopenChannel::LocalSocketReopenChannel(TemporaryDirectory& directory,
                                                   Scheduler& scheduler, QObject* parent)
    : QObject(parent), directory_(directory), scheduler_(scheduler) {}

LocalSocketReopenChannel::~LocalSocketReopenChannel() {
    if (server_) {
        server_->close();  // removes the socket file
    }
    // The start-up lock goes last, with its member: no later launch listens
    // before our socket is gone.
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
    // silently replace the first one's socket. Whoever holds the lock decides,
    // and the running instance keeps it: while its server is down for a moment,
    // a launch waits for it to come back instead of starting a second instance.
    auto startupLock = std::make_unique<QLockFile>(*directory + QStringLiteral("/reopen.lock"));
    // Only a lock whose process is gone is stale, however long it has been held.
    startupLock->setStaleLockTime(0);
    if (!startupLock->tryLock(startupLockTimeoutMs)) {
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
    if (!listenOn(socketPath)) {
        return Role::unavailable;
    }
    socketPath_ = socketPath;
    instanceLock_ = std::move(startupLock);
    // Qt closes a server whose accept fails (out of descriptors, say) and removes
    // its socket file; someone may remove the file too. Either shows in the folder.
    socketWatcher_ = new QFileSystemWatcher(QStringList{*directory}, this);
    connect(socketWatcher_, &QFileSystemWatcher::directoryChanged, this,
            &LocalSocketReopenChannel::keepListening);
    return Role::primary;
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
        qWarning() << "Clipwren: cannot listen for later launches:" << server->errorString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this,
            &LocalSocketReopenChannel::acceptConnections);
    server_ = std::move(server);
    return true;
}

void LocalSocketReopenChannel::keepListening() {
    if (socketPath_.isEmpty() || (server_ && server_->isListening() && isSocket(socketPath_))) {
        return;
    }
    if (server_) {
        const QString reason = server_->isListening() ? QStringLiteral("its socket file is gone")
                                                      : server_->errorString();
        qWarning() << "Clipwren: the socket for later launches stopped working (" << reason
                   << "); listening again";
        server_.reset();
    }
    // We hold the start-up lock: whatever lies at the path is a leftover of ours.
    QLocalServer::removeServer(socketPath_);
    if (listenOn(socketPath_)) {
        relistenDelay_ = relistenRetryDelay;
        return;
    }
    if (!relistenScheduled_) {
        relistenScheduled_ = true;
        scheduler_.runAfter(relistenDelay_, this, [this] {
            relistenScheduled_ = false;
            keepListening();
        });
        relistenDelay_ = std::min(relistenDelay_ * 2, longestRelistenDelay);
    }
}

void LocalSocketReopenChannel::acceptConnections() {
    while (server_) {
        QLocalSocket* client = server_->nextPendingConnection();
        if (client == nullptr) {
            break;
        }
        // Parented to us, so a client that never finishes goes with the channel.
        client->setParent(this);
        if (clients_.isEmpty()) {
            warnedOfDrops_ = false;  // the last run of drops is over
        }
        clients_.append(client);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequests(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            readRequests(client);
            if (clients_.removeOne(client)) {
                client->deleteLater();
            }
        });
        // A launch says its line at once; one that keeps the connection open
        // without a word only holds a descriptor we may need.
        scheduler_.runAfter(clientTimeout, client, [this, client] {
            readRequests(client);
            dropClient(client, "stayed connected too long");
        });
        readRequests(client);
        // Whatever the oldest had to say has been read as it came.
        while (clients_.size() > maxClients) {
            dropClient(clients_.first(), "was the oldest of too many");
        }
    }
}

void LocalSocketReopenChannel::readRequests(QLocalSocket* client) {
    if (!clients_.contains(client)) {
        return;  // dropped already
    }
    while (client->canReadLine()) {
        QByteArray line = client->readLine(maxLineLength);
        if (line.endsWith('\n')) {
            line.chop(1);
            if (line.endsWith('\r')) {
                line.chop(1);
            }
        }
        if (line.size() > maxMessageLength) {
            // Whatever such a client sends next cannot be trusted to start on a line of its own.
            dropClient(client, "sent a line that is too long");
            return;
        }
        // A blank line carries nothing; it is no request.
        if (!line.isEmpty()) {
            deliverMessage(line);
        }
    }
    if (client->bytesAvailable() > maxLineLength) {
        dropClient(client, "sent a line that is too long");
    }
}

void LocalSocketReopenChannel::dropClient(QLocalSocket* client, const char* reason) {
    if (!clients_.removeOne(client)) {
        return;
    }
    // One line for a run of drops, not one per client of a flood.
    if (!warnedOfDrops_) {
        warnedOfDrops_ = true;
        qWarning("Clipwren: closed a connection for later launches that %s", reason);
    }
    client->disconnect(this);
    client->abort();
    client->deleteLater();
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
