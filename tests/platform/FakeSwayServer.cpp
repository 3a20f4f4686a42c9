/*
 * Runs a local socket server in a QThread and talks the i3-ipc framing to whoever connects. The
 * constructor starts the thread and blocks until run() listens; from then on run()'s event loop
 * accepts connections, and serve() cuts the byte stream into requests, logs them, asks the
 * responder and writes its answer back. The request log, the subscriber list and context_ are
 * shared with the caller's thread under mutex_, while sockets are touched on the server's thread,
 * which sendToSubscribers() reaches through a queued call.
 */
#include "FakeSwayServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTimer>
#include <cstring>

QByteArray FakeSwayServer::header(quint32 length, quint32 type) {
    QByteArray bytes("i3-ipc");
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes;
}

QByteArray FakeSwayServer::message(quint32 type, const QByteArray& payload) {
    return header(quint32(payload.size()), type) + payload;
}

FakeSwayServer::Answer FakeSwayServer::reply(const Request& request, const QByteArray& json) {
    return Answer{message(request.type, json), 0};
}

FakeSwayServer::FakeSwayServer(Responder responder)
    : responder_(std::move(responder)),
      path_(directory_.filePath(QStringLiteral("sway-ipc.sock"))) {
    start();
    listening_.acquire();  // released once run() listens
}

FakeSwayServer::~FakeSwayServer() {
    // The thread has to end before the members go, because run() still uses mutex_, subscribers_
    // and context_ on its way out.
    quit();
    wait();
}

void FakeSwayServer::run() {
    QLocalServer server;
    QObject context;
    server.listen(path_);
    {
        std::lock_guard lock(mutex_);
        // Set before listening_ is released, so sendToSubscribers() finds a context as soon as the
        // constructor returns.
        context_ = &context;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
        while (QLocalSocket* connection = server.nextPendingConnection()) {
            serve(connection);
        }
    });
    listening_.release();
    exec();
    std::lock_guard lock(mutex_);
    subscribers_.clear();
    context_ = nullptr;
}

void FakeSwayServer::serve(QLocalSocket* connection) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(connection, &QLocalSocket::disconnected, connection, [this, connection] {
        std::lock_guard lock(mutex_);
        subscribers_.removeAll(connection);
        connection->deleteLater();
    });
    QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, connection, buffer] {
        buffer->append(connection->readAll());
        // One read may hold several requests or part of one. A header is 14 bytes (6 magic, 4
        // length, 4 type), so a request with a 5-byte payload is complete at 19; an unfinished one
        // stays in the buffer for the next readyRead.
        while (buffer->size() >= 14) {
            quint32 length = 0;
            Request request;
            std::memcpy(&length, buffer->constData() + 6, 4);
            std::memcpy(&request.type, buffer->constData() + 10, 4);
            if (buffer->size() < 14 + qsizetype(length)) {
                return;
            }
            request.payload = buffer->mid(14, length);
            buffer->remove(0, 14 + length);
            {
                std::lock_guard lock(mutex_);
                requests_.append(request);
            }
            const std::optional<Answer> answer = responder_(request);
            if (!answer) {
                continue;
            }
            if (request.type == 2) {
                // Registered before the answer goes out, so a client that has its reply is already
                // counted by subscriberCount().
                std::lock_guard lock(mutex_);
                subscribers_.append(connection);
            }
            if (answer->delayMs > 0) {
                QTimer::singleShot(answer->delayMs, connection,
                                   [connection, bytes = answer->bytes] {
                                       connection->write(bytes);
                                       connection->flush();
                                   });
            } else {
                connection->write(answer->bytes);
                connection->flush();
            }
        }
    });
}

QList<FakeSwayServer::Request> FakeSwayServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

QList<FakeSwayServer::Request> FakeSwayServer::requestsOfType(quint32 type) const {
    QList<Request> found;
    for (const Request& request : requests()) {
        if (request.type == type) {
            found.append(request);
        }
    }
    return found;
}

int FakeSwayServer::subscriberCount() const {
    std::lock_guard lock(mutex_);
    return int(subscribers_.size());
}

void FakeSwayServer::sendToSubscribers(const QList<QByteArray>& writes) {
    QObject* context = nullptr;
    {
        std::lock_guard lock(mutex_);
        context = context_;
    }
    QMetaObject::invokeMethod(
        context,
        [this, writes] {
            QList<QLocalSocket*> subscribers;
            {
                std::lock_guard lock(mutex_);
                // Works on a copy with the mutex released: a write that finds the client gone can
                // run the disconnected handler, which locks mutex_ itself. That handler uses
                // deleteLater(), so the copied pointers stay valid for this loop.
                subscribers = subscribers_;
            }
            for (QLocalSocket* subscriber : subscribers) {
                for (const QByteArray& bytes : writes) {
                    subscriber->write(bytes);
                    // Each write reaches the client on its own.
                    subscriber->flush();
                    subscriber->waitForBytesWritten(1000);
                }
            }
        },
        Qt::QueuedConnection);
}
