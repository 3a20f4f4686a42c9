#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <functional>

// One request to a desktop portal (xdg-desktop-portal): a method call that
// returns a Request object, then the Response signal on that object that
// carries the answer. The signal is subscribed before the call, at the path
// the portal will use for our handle token, so a quick answer is never
// missed. A request that gets no answer in time is closed and reported as
// such: some portals never answer when they have nothing to show.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");

    struct Outcome {
        enum class Kind {
            // Response code 0: the results hold the answer.
            succeeded,
            // Response code 1: the user dismissed the portal's dialog.
            cancelled,
            // Response code 2, or any other code: the portal gave up.
            failed,
            // No Response within the time allowed.
            noAnswer,
            // The method call itself failed (no portal, no such interface ...).
            callFailed,
        };
        Kind kind = Kind::failed;
        uint responseCode = 2;
        QVariantMap results;
        // For callFailed: the D-Bus error's name and message.
        QString errorName;
        QString errorMessage;
    };
    using Completion = std::function<void(const Outcome&)>;

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;

    // Calls `method` of `interface` on the portal. The last of `arguments` is
    // the options map; the handle token is added to it. The completion runs
    // once, from the event loop, unless the request is closed first.
    void start(const QString& interface, const QString& method, QVariantList arguments,
               std::chrono::milliseconds timeout, Completion completion);
    // Asks the portal to drop the request; the completion is not called.
    void close();
    bool isPending() const { return pending_; }

    // The Request object's path for a caller with this unique bus name
    // (":1.42") and this handle token.
    static QString requestPath(const QString& uniqueName, const QString& token);
    // A fresh handle token: letters, digits and underscores only.
    static QString newToken();

private slots:
    void response(uint code, const QVariantMap& results);

private:
    void listenAt(const QString& path);
    void stopListening();
    void finish(const Outcome& outcome);

    QDBusConnection bus_;
    QString listeningPath_;
    QTimer timeout_;
    Completion completion_;
    bool pending_ = false;
};
