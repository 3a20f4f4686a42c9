#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CaptureTool.h"
#include "platform/linux/portal/FrozenAreaCaptures.h"
#include "platform/linux/portal/ScreenshotOutput.h"

class PortalRequest;

// Screenshots through the desktop's Screenshot portal, where no program of
// ours may read the screen (GNOME, KDE Plasma). Answers the capture program's
// command line (`--mode area|window|screen OUTPUT`) with the program's exit
// statuses, so the app treats both alike: a Screen capture asks the portal
// for the whole desktop without a dialog; so does an Area capture, which then
// shows that picture, frozen, over the screens for the user to pick an area
// of (the portals' own dialogs have no area mode, or a roundabout one); a
// Window capture opens the portal's own dialog, where the user picks the
// window. The picture the portal saved for us becomes the output file (or its
// picked area does) and is then removed, so nothing is left behind in the
// user's pictures.
class PortalScreenshotTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    static constexpr int cancelledStatus = ScreenshotOutput::cancelledStatus;
    static constexpr int failedStatus = ScreenshotOutput::failedStatus;

    struct Timeouts {
        // A request without a dialog: the portal answers at once, or never.
        std::chrono::milliseconds withoutDialog;
        // A dialog waits on the user.
        std::chrono::milliseconds withDialog;
    };
    // 30 s without a dialog, 5 min with one.
    static Timeouts defaultTimeouts();

    // How an Area capture lets the user pick the area.
    using AreaSelection = FrozenAreaCaptures::Selection;

    // `desktopName` names the desktop in messages ("GNOME"); `portalPackage`
    // is the package that provides its portal, for when none answers.
    PortalScreenshotTool(QDBusConnection bus, QString desktopName, QString portalPackage,
                         Timeouts timeouts = defaultTimeouts(),
                         AreaSelection areaSelection = FrozenAreaCaptures::overlaySelection(),
                         QObject* parent = nullptr);
    ~PortalScreenshotTool() override;

    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

private:
    using Outcome = ScreenshotOutcome;
    // The portal's picture, read from its file, which is then removed.
    struct Picture {
        QImage image;
        QByteArray bytes;
    };

    // Reads the picture the portal saved at `uri`; fails with the outcome.
    std::optional<Picture> readPicture(const QString& uri, Outcome& failed) const;
    Outcome takePicture(const QString& uri, const QString& outputPath) const;
    // Shows the portal's picture for the user to pick an area of, or takes
    // the area the request names; answers with the outcome when done at once
    // or failed, or is under way (nothing).
    std::optional<Outcome> selectArea(const QString& uri, const QString& outputPath,
                                      const Completion& completion,
                                      const FrozenAreaCaptures::AreaRequest& request);
    QString failure(const QString& what) const;

    QDBusConnection bus_;
    QString desktopName_;
    QString portalPackage_;
    Timeouts timeouts_;
    std::vector<std::unique_ptr<PortalRequest>> requests_;
    FrozenAreaCaptures areas_;
};
