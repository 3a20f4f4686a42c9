#pragma once

#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>

class QLocalServer;
class QLocalSocket;

// A stand-in for sway's IPC socket on a thread of its own, so that the
// synchronous requests of the code under test, made on the main thread, get
// their answers. It speaks the wire format itself (written here, not borrowed
// from the client), records every request, answers through a responder, and
// sends events to the connections that subscribed.
class FakeSwayServer final : public QThread {
public:
    struct Request {
        quint32 type = 0;
        QByteArray payload;
    };
    struct Answer {
        QByteArray bytes;  // sent as they are
        int delayMs = 0;
    };
    // Called on the server's thread; nothing means no answer at all.
    using Responder = std::function<std::optional<Answer>(const Request&)>;

    static QByteArray message(quint32 type, const QByteArray& payload);
    // The header alone, announcing `length` bytes.
    static QByteArray header(quint32 length, quint32 type);
    // A well-formed reply to `request`.
    static Answer reply(const Request& request, const QByteArray& json);

    explicit FakeSwayServer(Responder responder);
    ~FakeSwayServer() override;

    QString path() const { return path_; }
    QList<Request> requests() const;
    QList<Request> requestsOfType(quint32 type) const;
    int subscriberCount() const;
    // Writes to every subscribed connection, each write on its own.
    void sendToSubscribers(const QList<QByteArray>& writes);

protected:
    void run() override;

private:
    void serve(QLocalSocket* connection);

    Responder responder_;
    QTemporaryDir directory_;
    QString path_;
    QObject* context_ = nullptr;  // lives on the server's thread, for calls onto it
    mutable std::mutex mutex_;
    QList<Request> requests_;
    QList<QLocalSocket*> subscribers_;
    QSemaphore listening_;
};
