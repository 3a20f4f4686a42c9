/*
 * Makes one desktop portal call at a time and turns whatever ends it into a single Outcome: the
 * Response signal, an error reply or the timeout. start() subscribes to the expected request path
 * before it sends the call, and the reply handler moves the subscription if the portal names
 * another path. The endings meet in finish(), which hands the outcome to the completion, while
 * close() ends a request without one. pending_ tells whether a request is still open, and
 * listeningPath_ is both the subscribed path and the mark of the current request.
 */
#include "platform/linux/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <utility>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        // finish() clears listeningPath_, so the path is copied first. Close then reaches the
        // request that timed out, even if the completion has started another.
        const QString path = listeningPath_;
        Outcome outcome;
        outcome.kind = Outcome::Kind::noAnswer;
        finish(outcome);
        if (!path.isEmpty()) {
            // The portal may still be waiting on a dialog: tell it we left.
            bus_.asyncCall(QDBusMessage::createMethodCall(service, path, requestInterface,
                                                          QStringLiteral("Close")));
        }
    });
}

PortalRequest::~PortalRequest() {
    close();
}

// Follows the portal's own rule for request paths, so the path is known before the call is sent:
// the name ":1.42" and the token "t" give objectPath + "/request/1_42/t".
QString PortalRequest::requestPath(const QString& uniqueName, const QString& token) {
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return objectPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Padded to 16 hex digits, so 255 ends in "00000000000000ff". Letters, digits and underscores are
// all that an object path element may hold.
QString PortalRequest::newToken() {
    return QStringLiteral("clipwren_%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

void PortalRequest::start(const QString& interface, const QString& method, QVariantList arguments,
                          std::chrono::milliseconds timeout, Completion completion) {
    // A request still open is dropped here, and its completion is not called.
    close();
    completion_ = std::move(completion);
    pending_ = true;

    const QString token = newToken();
    // The last argument has to be the method's options map: it is taken off, given the token and
    // put back at the end. Without arguments, a new map becomes the only one.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // Subscribed before the call goes out, since the Response may arrive before the call's reply
    // has been handled.
    listenAt(requestPath(bus_.baseService(), token));
    timeout_.start(timeout);

    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    call.setArguments(arguments);
    // The limit serves twice: here for the method's reply, and in timeout_ for the whole wait, as
    // the Response can come long after the reply.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation = listeningPath_] {
                watcher->deleteLater();
                // The path holds this call's random token, so a late reply to a request that was
                // closed or replaced no longer matches and is ignored.
                if (!pending_ || generation != listeningPath_) {
                    return;
                }
                const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                if (reply.isError()) {
                    Outcome outcome;
                    outcome.kind = Outcome::Kind::callFailed;
                    outcome.errorName = reply.error().name();
                    outcome.errorMessage = reply.error().message();
                    finish(outcome);
                    return;
                }
                // Portals older than the handle token answer on a path of
                // their own choosing.
                const QString path = reply.value().path();
                if (!path.isEmpty() && path != listeningPath_) {
                    listenAt(path);
                }
            });
}

void PortalRequest::close() {
    if (!pending_) {
        return;
    }
    const QString path = listeningPath_;
    // Cleared before Close is sent, so a Response already on its way is ignored by response().
    pending_ = false;
    completion_ = nullptr;
    timeout_.stop();
    stopListening();
    if (!path.isEmpty() && bus_.isConnected()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(service, path, requestInterface,
                                                      QStringLiteral("Close")));
    }
}

void PortalRequest::response(uint code, const QVariantMap& results) {
    if (!pending_) {
        return;
    }
    Outcome outcome;
    outcome.responseCode = code;
    outcome.results = results;
    // 0 is success and 1 the user's cancelling; any other code, such as 2, counts as failed. The
    // results are passed on in each case.
    outcome.kind = code == 0   ? Outcome::Kind::succeeded
                   : code == 1 ? Outcome::Kind::cancelled
                               : Outcome::Kind::failed;
    finish(outcome);
}

void PortalRequest::listenAt(const QString& path) {
    stopListening();
    listeningPath_ = path;
    // The slot is found by its signature at run time, so a change to the parameters of response()
    // has to be made here and in stopListening() too.
    bus_.connect(service, path, requestInterface, QStringLiteral("Response"), this,
                 SLOT(response(uint, QVariantMap)));
}

void PortalRequest::stopListening() {
    if (listeningPath_.isEmpty()) {
        return;
    }
    bus_.disconnect(service, listeningPath_, requestInterface, QStringLiteral("Response"), this,
                    SLOT(response(uint, QVariantMap)));
    listeningPath_.clear();
}

void PortalRequest::finish(const Outcome& outcome) {
    if (!pending_) {
        return;
    }
    // All state is reset and the completion moved to a local before it runs, so it may call
    // start() on this object without the new request being wiped afterwards.
    pending_ = false;
    timeout_.stop();
    stopListening();
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion(outcome);
    }
}
