#include "platform/linux/portal/PortalScreenCaptureAccess.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>

#include "platform/linux/portal/PortalRequest.h"

namespace {

const QString storeService = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString storePath = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
// The table and the entry the portal keeps the screenshot answer in; programs
// outside a sandbox all have the empty application id.
const QString screenshotTable = QStringLiteral("screenshot");
const QString screenshotEntry = QStringLiteral("screenshot");
const QString hostApplication;

constexpr int storeTimeoutMs = 1000;
// The question waits on the user.
constexpr std::chrono::minutes questionTimeout(5);

// The focused window of ours, as the portal names windows ("x11:1a00007"),
// so that its question comes up in front of it.
QString focusedWindowHandle() {
    const QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return {};
    }
    return QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
}

// The picture the portal saved for us is not wanted.
void removePicture(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        return;
    }
    const QFileInfo info(url.toLocalFile());
    if (info.isFile() && !info.isSymLink()) {
        QFile::remove(info.filePath());
    }
}

}  // namespace

PortalScreenCaptureAccess::PortalScreenCaptureAccess(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

PortalScreenCaptureAccess::~PortalScreenCaptureAccess() = default;

PortalScreenCaptureAccess::Stored PortalScreenCaptureAccess::stored() const {
    QDBusMessage lookup = QDBusMessage::createMethodCall(storeService, storePath, storeService,
                                                         QStringLiteral("Lookup"));
    lookup.setArguments({screenshotTable, screenshotEntry});
    const QDBusMessage reply = bus_.call(lookup, QDBus::Block, storeTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // No entry yet: the question was never answered.
        return reply.errorName() == QStringLiteral("org.freedesktop.portal.Error.NotFound")
                   ? Stored::nothing
                   : Stored::unreadable;
    }
    if (reply.arguments().isEmpty()) {
        return Stored::unreadable;
    }
    // a{sas}: each application id with its answers.
    QMap<QString, QStringList> permissions;
    reply.arguments().first().value<QDBusArgument>() >> permissions;
    const auto found = permissions.constFind(hostApplication);
    if (found == permissions.constEnd() || found->isEmpty()) {
        return Stored::nothing;
    }
    return found->first() == QStringLiteral("yes") ? Stored::yes : Stored::no;
}

bool PortalScreenCaptureAccess::preflight() const {
    if (grantedSinceStart_) {
        return true;
    }
    const Stored answer = stored();
    return answer == Stored::yes || answer == Stored::unreadable;
}

bool PortalScreenCaptureAccess::request() {
    if (preflight()) {
        return true;
    }
    // A refusal is kept: asking again would show nothing.
    if ((request_ && request_->isPending()) || stored() == Stored::no) {
        return false;
    }
    request_ = std::make_unique<PortalRequest>(bus_);
    const QVariantMap options{{QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), true}};
    request_->start(QStringLiteral("org.freedesktop.portal.Screenshot"),
                    QStringLiteral("Screenshot"), {focusedWindowHandle(), options}, questionTimeout,
                    [this](const PortalRequest::Outcome& outcome) {
                        if (outcome.kind == PortalRequest::Outcome::Kind::succeeded) {
                            removePicture(outcome.results.value(QStringLiteral("uri")).toString());
                            grantedSinceStart_ = true;
                        }
                        if (answerHandler_) {
                            answerHandler_();
                        }
                    });
    return false;
}

QString PortalScreenCaptureAccess::refusalRemedy() const {
    if (grantedSinceStart_ || stored() != Stored::no) {
        return {};
    }
    return refusalText();
}

QString PortalScreenCaptureAccess::refusalText() {
    // Short lines: the onboarding page shows it as it is written.
    return QStringLiteral(
        "GNOME was told to deny screenshots to desktop apps.\n"
        "To be asked again, run the command under NOTES in man clipwren.");
}

void PortalScreenCaptureAccess::setAnswerHandler(std::function<void()> handler) {
    answerHandler_ = std::move(handler);
}
