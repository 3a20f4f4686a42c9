#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/ReopenChannel.h"

class QLocalServer;
class QLocalSocket;
class TemporaryDirectory;

// The link between a second launch and the running instance: a local socket
// named "reopen" in our private directory. The first instance listens on it;
// later launches connect, send one "reopen" line and exit. It owns the server
// and the connections of clients that are still sending.
class LocalSocketReopenChannel final : public QObject, public ReopenChannel {
    Q_OBJECT

public:
    explicit LocalSocketReopenChannel(TemporaryDirectory& directory, QObject* parent = nullptr);
    ~LocalSocketReopenChannel() override;

    Role claimOrForward() override;
    void setReopenHandler(std::function<void()> handler) override;

private:
    enum class ForwardResult { sent, noServer, failed };

    static ForwardResult forwardTo(const QString& socketPath);
    bool listenOn(const QString& socketPath);
    void acceptConnections();
    void readRequests(QLocalSocket* client);
    void deliverRequest();

    TemporaryDirectory& directory_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> handler_;
    int pendingRequests_ = 0;  // arrived before a handler was set
};
