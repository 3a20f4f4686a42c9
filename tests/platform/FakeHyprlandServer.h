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

class QLocalSocket;

// A stand-in for a Hyprland instance's two sockets on a thread of its own,
// so that the synchronous requests of the code under test, made on the main
// thread, get their answers. The request socket takes one request per
// connection, records it, answers through a responder and closes the
// connection, as Hyprland does; the event socket sends lines to every client
// connected to it.
class FakeHyprlandServer final : public QThread {
public:
    struct Answer {
        QByteArray bytes;
        int delayMs = 0;
        // Whether the connection is closed after the bytes; an answer that
        // is never closed never ends.
        bool close = true;
    };
    // Called on the server's thread; nothing means no answer at all.
    using Responder = std::function<std::optional<Answer>(const QByteArray& request)>;

    explicit FakeHyprlandServer(Responder responder);
    ~FakeHyprlandServer() override;

    // The instance's folder, and its request socket in it.
    QString directory() const { return directory_.path(); }
    QString requestSocketPath() const;
    QList<QByteArray> requests() const;
    int eventClientCount() const;
    // Writes to every client of the event socket, each write on its own.
    void sendEvents(const QList<QByteArray>& writes);

protected:
    void run() override;

private:
    void serve(QLocalSocket* connection);

    Responder responder_;
    QTemporaryDir directory_;
    QObject* context_ = nullptr;  // lives on the server's thread, for calls onto it
    mutable std::mutex mutex_;
    QList<QByteArray> requests_;
    QList<QLocalSocket*> eventClients_;
    QSemaphore listening_;
};
