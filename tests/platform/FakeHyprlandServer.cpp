#include "FakeHyprlandServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

FakeHyprlandServer::FakeHyprlandServer(Responder responder) : responder_(std::move(responder)) {
    start();
    listening_.acquire();  // released once run() listens
}

FakeHyprlandServer::~FakeHyprlandServer() {
    quit();
    wait();
}

QString FakeHyprlandServer::requestSocketPath() const {
    return QDir(directory_.path()).filePath(QStringLiteral(".socket.sock"));
}

void FakeHyprlandServer::run() {
    QLocalServer requestServer;
    QLocalServer eventServer;
    QObject context;
    requestServer.listen(requestSocketPath());
    eventServer.listen(QDir(directory_.path()).filePath(QStringLiteral(".socket2.sock")));
    {
        std::lock_guard lock(mutex_);
        context_ = &context;
    }
    QObject::connect(&requestServer, &QLocalServer::newConnection, &requestServer,
                     [this, &requestServer] {
                         while (QLocalSocket* connection = requestServer.nextPendingConnection()) {
                             serve(connection);
                         }
                     });
    QObject::connect(&eventServer, &QLocalServer::newConnection, &eventServer,
                     [this, &eventServer] {
                         while (QLocalSocket* connection = eventServer.nextPendingConnection()) {
                             QObject::connect(connection, &QLocalSocket::disconnected, connection,
                                              [this, connection] {
                                                  std::lock_guard lock(mutex_);
                                                  eventClients_.removeAll(connection);
                                                  connection->deleteLater();
                                              });
                             std::lock_guard lock(mutex_);
                             eventClients_.append(connection);
                         }
                     });
    listening_.release();
    exec();
    std::lock_guard lock(mutex_);
    eventClients_.clear();
    context_ = nullptr;
}

void FakeHyprlandServer::serve(QLocalSocket* connection) {
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // Our requests are small: each arrives in one piece, as Hyprland reads it.
    QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection] {
        const QByteArray request = connection->readAll();
        {
            std::lock_guard lock(mutex_);
            requests_.append(request);
        }
        const std::optional<Answer> answer = responder_(request);
        if (!answer) {
            return;
        }
        auto send = [connection, answer = *answer] {
            connection->write(answer.bytes);
            connection->flush();
            if (answer.close) {
                connection->disconnectFromServer();
            }
        };
        if (answer->delayMs > 0) {
            QTimer::singleShot(answer->delayMs, connection, send);
        } else {
            send();
        }
    });
}

QList<QByteArray> FakeHyprlandServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int FakeHyprlandServer::eventClientCount() const {
    std::lock_guard lock(mutex_);
    return int(eventClients_.size());
}

void FakeHyprlandServer::sendEvents(const QList<QByteArray>& writes) {
    QObject* context = nullptr;
    {
        std::lock_guard lock(mutex_);
        context = context_;
    }
    QMetaObject::invokeMethod(
        context,
        [this, writes] {
            QList<QLocalSocket*> clients;
            {
                std::lock_guard lock(mutex_);
                clients = eventClients_;
            }
            for (QLocalSocket* client : clients) {
                for (const QByteArray& bytes : writes) {
                    client->write(bytes);
                    // Each write reaches the client on its own.
                    client->flush();
                    client->waitForBytesWritten(1000);
                }
            }
        },
        Qt::QueuedConnection);
}
