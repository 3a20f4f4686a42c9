#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/CaptureTool.h"

class PortalRequest;

// Screenshots through the desktop's Screenshot portal, where no program of
// ours may read the screen (GNOME, KDE Plasma). Answers the capture program's
// command line (`--mode area|window|screen OUTPUT`) with the program's exit
// statuses, so the app treats both alike: a Screen capture asks the portal
// for the whole desktop without a dialog; Area and Window open the portal's
// own dialog, where the user picks what to take. The picture the portal saved
// for us becomes the output file and is then removed, so nothing is left
// behind in the user's pictures.
class PortalScreenshotTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    static constexpr int cancelledStatus = 1;
    static constexpr int failedStatus = 3;

    struct Timeouts {
        // A request without a dialog: the portal answers at once, or never.
        std::chrono::milliseconds withoutDialog;
        // A dialog waits on the user.
        std::chrono::milliseconds withDialog;
    };
    // 30 s without a dialog, 5 min with one.
    static Timeouts defaultTimeouts();

    // `desktopName` names the desktop in messages ("GNOME"); `portalPackage`
    // is the package that provides its portal, for when none answers.
    PortalScreenshotTool(QDBusConnection bus, QString desktopName, QString portalPackage,
                         Timeouts timeouts = defaultTimeouts(), QObject* parent = nullptr);
    ~PortalScreenshotTool() override;

    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

    // Why a picture the portal gave cannot be a screenshot ("it is fully transparent"),
    // or empty when it can.
    static QString flawOf(const QImage& picture);

private:
    struct Outcome {
        int status = 0;
        QString complaint;
    };
    Outcome takePicture(const QString& uri, const QString& outputPath) const;
    QString failure(const QString& what) const;

    QDBusConnection bus_;
    QString desktopName_;
    QString portalPackage_;
    Timeouts timeouts_;
    std::vector<std::unique_ptr<PortalRequest>> requests_;
};
