#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <optional>

class QLocalSocket;

// A client of Hyprland's two sockets, in the folder of its instance.
//
// ".socket.sock" takes one request per connection, the way hyprctl sends it:
// "[flags]/command arguments" ("j/clients" for JSON, "/keyword bind ..."
// without flags), answered in plain text or JSON, after which Hyprland closes
// the connection. Hyprland serves these one at a time and stalls while a
// connection stays open, so ours is opened just before the request and
// closed right after, and the wait for the answer is bounded: a compositor
// that hangs costs the UI thread at most the timeout.
//
// ".socket2.sock" sends events, one a line: "EVENT>>DATA". Of them we read
// `custom` (what the `event` dispatcher of a binding sends) and
// `configreloaded`, on the thread this object lives on.
class HyprlandIpc final : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 1000;
    // No answer of Hyprland comes near this; a peer sending more is not Hyprland.
    static constexpr qsizetype maxReplySize = 64 << 20;

    // The request socket of the instance `signature`: in `runtimeDirectory`
    // (Hyprland 0.40 and later) when it is there, otherwise in /tmp, where
    // earlier versions put it. Empty for an empty signature.
    static QString requestSocketPath(const QString& signature, const QString& runtimeDirectory);
    // The same for $HYPRLAND_INSTANCE_SIGNATURE and $XDG_RUNTIME_DIR; empty outside Hyprland.
    static QString requestSocketPathFromEnvironment();

    // Talks to the request socket at `requestSocketPath`, or to the one of
    // the environment's instance when empty; events come from
    // ".socket2.sock" beside it.
    explicit HyprlandIpc(QString requestSocketPath = {}, QObject* parent = nullptr);
    ~HyprlandIpc() override;
    HyprlandIpc(const HyprlandIpc&) = delete;
    HyprlandIpc& operator=(const HyprlandIpc&) = delete;

    QString requestSocketPath() const { return requestSocketPath_; }
    QString eventSocketPath() const;

    // Sends one request and returns everything Hyprland answers until it
    // closes the connection. Nothing when Hyprland cannot be reached, or
    // has not finished within `timeoutMs`.
    std::optional<QByteArray> request(const QByteArray& request, int timeoutMs = defaultTimeoutMs);
    // A request of JSON ("clients" sends "j/clients"); nothing when the answer is not JSON.
    std::optional<QJsonDocument> requestJson(const QString& command,
                                             int timeoutMs = defaultTimeoutMs);
    // Sets a config keyword for this session ("bind", "SUPER SHIFT,S,..."):
    // true when Hyprland answers "ok".
    bool keyword(const QString& name, const QString& value, int timeoutMs = defaultTimeoutMs);

    // Connects to the event socket unless connected; false when nothing
    // listens there.
    bool listenToEvents(int timeoutMs = defaultTimeoutMs);
    bool isListening() const;

signals:
    // A binding's `event` dispatcher ran with `data`.
    void customEvent(const QString& data);
    // Hyprland read its config again: keywords set at run time are gone.
    void configReloaded();
    // The event connection closed (Hyprland quit or restarted).
    void eventsLost();

private:
    void readEvents();
    void dropEvents();

    QString requestSocketPath_;
    QLocalSocket* events_ = nullptr;
    QByteArray eventBuffer_;
};
