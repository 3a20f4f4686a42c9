#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/ScreenCaptureAccess.h"

class PortalRequest;

// Whether GNOME lets desktop programs take screenshots without asking: the
// answer the user gave GNOME's screenshot question, kept in the desktop
// portal's permission store (one entry for all programs outside a sandbox).
// Asking takes a screenshot through the portal without a dialog of its own,
// from the window that has the focus, which brings up that question when
// there is no answer yet; the picture is removed at once.
class PortalScreenCaptureAccess final : public QObject, public ScreenCaptureAccess {
    Q_OBJECT

public:
    // What the permission store holds for screenshots.
    enum class Stored { nothing, yes, no, unreadable };

    explicit PortalScreenCaptureAccess(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalScreenCaptureAccess() override;

    // Granted when the store says yes, when a screenshot went through since
    // start (a desktop that stores nothing), or when the store cannot be read
    // (the portal is then left to decide, and a refusal is reported).
    bool preflight() const override;
    // Asks once at a time; answers whether access is granted now.
    bool request() override;
    QString refusalRemedy() const override;
    void setAnswerHandler(std::function<void()> handler) override;

    Stored stored() const;

    // What refusalRemedy() says after a refusal: where to find the command
    // that makes GNOME ask again.
    static QString refusalText();

private:
    QDBusConnection bus_;
    std::unique_ptr<PortalRequest> request_;
    std::function<void()> answerHandler_;
    bool grantedSinceStart_ = false;
};
