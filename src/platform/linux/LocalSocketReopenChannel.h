#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/ReopenChannel.h"

class QLocalServer;
class QLocalSocket;
class TemporaryDirectory;

// The link between a second launch and the running instance: a local socket
// named "reopen" in our private directory. The first instance listens on it;
// later launches connect, send their message as one line and exit. It owns the
// server, the connections of clients that are still sending, and the messages
// that arrived before anyone was there to take them.
class LocalSocketReopenChannel final : public QObject, public ReopenChannel {
    Q_OBJECT

public:
    explicit LocalSocketReopenChannel(TemporaryDirectory& directory, QObject* parent = nullptr);
    ~LocalSocketReopenChannel() override;

    Role claimOrForward(const QByteArray& message) override;
    void setMessageHandler(std::function<void(const QByteArray& message)> handler) override;

private:
    enum class ForwardResult { sent, noServer, failed };

    static ForwardResult forwardTo(const QString& socketPath, const QByteArray& line);
    bool listenOn(const QString& socketPath);
    void acceptConnections();
    void readRequests(QLocalSocket* client);
    void deliverMessage(const QByteArray& message);

    TemporaryDirectory& directory_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QByteArray&)> handler_;
    QList<QByteArray> pendingMessages_;  // arrived before a handler was set
};
