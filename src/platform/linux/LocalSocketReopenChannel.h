#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "platform/ReopenChannel.h"

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QLockFile;
class Scheduler;
class TemporaryDirectory;

// The link between a second launch and the running instance: a local socket
// named "reopen" in our private directory. The first instance listens on it;
// later launches connect, send their message as one line and exit. It owns the
// server, the start-up lock the running instance keeps, the connections of
// clients that are still sending, and the messages that arrived before anyone
// was there to take them.
class LocalSocketReopenChannel final : public QObject, public ReopenChannel {
    Q_OBJECT

public:
    // How long a client may stay connected: a launch says its line in milliseconds.
    static constexpr std::chrono::milliseconds clientTimeout{2000};
    // At most this many clients are held at once; a newer one pushes the oldest out.
    static constexpr int maxClients = 16;
    // How soon listening is tried again when it cannot be resumed at once.
    static constexpr std::chrono::milliseconds relistenRetryDelay{1000};

    // Delayed work (the clients' time limit, retries) goes through `scheduler`.
    LocalSocketReopenChannel(TemporaryDirectory& directory, Scheduler& scheduler,
                             QObject* parent = nullptr);
    ~LocalSocketReopenChannel() override;

    Role claimOrForward(const QByteArray& message) override;
    void setMessageHandler(std::function<void(const QByteArray& message)> handler) override;

    // The number of client connections held now.
    int clientCount() const { return int(clients_.size()); }

private:
    enum class ForwardResult { sent, noServer, failed };

    static ForwardResult forwardTo(const QString& socketPath, const QByteArray& line);
    bool listenOn(const QString& socketPath);
    void keepListening();
    void acceptConnections();
    void readRequests(QLocalSocket* client);
    void dropClient(QLocalSocket* client, const char* reason);
    void deliverMessage(const QByteArray& message);

    TemporaryDirectory& directory_;
    Scheduler& scheduler_;
    QString socketPath_;
    std::unique_ptr<QLockFile> instanceLock_;  // held for as long as we are the running instance
    std::unique_ptr<QLocalServer> server_;
    QFileSystemWatcher* socketWatcher_ = nullptr;
    bool relistenScheduled_ = false;
    std::chrono::milliseconds relistenDelay_ = relistenRetryDelay;
    bool warnedOfDrops_ = false;
    QList<QLocalSocket*> clients_;  // oldest first
    std::function<void(const QByteArray&)> handler_;
    QList<QByteArray> pendingMessages_;  // arrived before a handler was set
};
