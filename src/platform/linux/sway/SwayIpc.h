#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <optional>

class QLocalSocket;

// A client of sway's IPC socket. Every message, both ways, is the six bytes
// "i3-ipc", the payload's length and the message type (each a 32-bit number
// in the machine's byte order), then the payload, UTF-8 JSON.
//
// Requests are synchronous, on a connection of their own, and bounded in
// time: the UI thread waits at most the given timeout for a sway that hangs,
// and not at all for one that is gone. Binding events come in on a second,
// subscribed connection and are signalled on the thread this object lives on.
class SwayIpc final : public QObject {
    Q_OBJECT

public:
    enum class MessageType : quint32 {
        runCommand = 0,
        subscribe = 2,
        getOutputs = 3,
        getTree = 4,
        getConfig = 9,
    };
    // Events carry the type of what they report with the high bit set.
    static constexpr quint32 workspaceEvent = 0x80000000;
    static constexpr quint32 bindingEvent = 0x80000005;
    static constexpr int headerSize = 14;
    // No answer of sway comes near this (a large tree is a few megabytes); a
    // peer announcing more is not sway, and nothing is allocated for it.
    static constexpr quint32 maxPayloadSize = 64u << 20;
    static constexpr int defaultTimeoutMs = 1000;

    // The socket sway announces to its clients, or empty outside sway.
    static QString socketPathFromEnvironment();

    // The header and payload of one message.
    static QByteArray encode(quint32 type, const QByteArray& payload);
    // The payload length and type of a message header; nothing when the
    // bytes are no header or announce an absurd length.
    struct Header {
        quint32 length = 0;
        quint32 type = 0;
    };
    static std::optional<Header> decodeHeader(const QByteArray& bytes);

    // Talks to the socket at `socketPath`, or to $SWAYSOCK's when empty.
    explicit SwayIpc(QString socketPath = {}, QObject* parent = nullptr);
    ~SwayIpc() override;
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    QString socketPath() const { return socketPath_; }

    // Sends one request and waits for its reply, at most `timeoutMs`. Nothing
    // when sway cannot be reached, stays silent, or answers what is not JSON.
    std::optional<QJsonDocument> request(MessageType type, const QByteArray& payload = {},
                                         int timeoutMs = defaultTimeoutMs);
    // Runs sway commands; true when sway reports every one of them done.
    bool runCommand(const QString& command, int timeoutMs = defaultTimeoutMs);

    // Opens the subscription to binding events (and to workspace events, which
    // tell of a reloaded config) unless it is open; false when sway does not
    // accept it.
    bool subscribeToBindings(int timeoutMs = defaultTimeoutMs);
    bool isSubscribed() const;

signals:
    // A binding ran sway's command `command` (as written in its bindsym).
    void bindingRun(const QString& command);
    // sway read its config again: the bindings made at run time are gone.
    void configReloaded();
    // The subscription connection closed (sway quit or restarted).
    void subscriptionLost();

private:
    void closeRequestConnection();
    void readEvents();
    void dropSubscription();

    QString socketPath_;
    int requestFd_ = -1;
    QLocalSocket* events_ = nullptr;
    QByteArray eventBuffer_;
};
