#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <optional>

#include "models/ImageFormat.h"
#include "models/markup/MarkupStyle.h"
#include "models/markup/MarkupTool.h"

class Clock;
class FolderBookmarks;
class LoginItemService;
class Preferences;

// The user's preferences: loaded once from the preferences store when created,
// written back on every assignment. It also keeps the chosen save folder as a
// bookmark, keeps the login item in step with `launchAtStartup`, and turns the
// file-name pattern into names.
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE
                   setHasCompletedOnboarding NOTIFY hasCompletedOnboardingChanged)
    Q_PROPERTY(
        QUrl saveFolderURL READ saveFolderURL WRITE setSaveFolderURL NOTIFY saveFolderURLChanged)
    Q_PROPERTY(
        bool clipboardOnly READ clipboardOnly WRITE setClipboardOnly NOTIFY clipboardOnlyChanged)
    Q_PROPERTY(QString filenameFormat READ filenameFormat WRITE setFilenameFormat NOTIFY
                   filenameFormatChanged)
    Q_PROPERTY(bool launchAtStartup READ launchAtStartup WRITE setLaunchAtStartup NOTIFY
                   launchAtStartupChanged)
    Q_PROPERTY(bool showNotification READ showNotification WRITE setShowNotification NOTIFY
                   showNotificationChanged)
    Q_PROPERTY(bool captureSound READ captureSound WRITE setCaptureSound NOTIFY captureSoundChanged)

public:
    static inline const QString defaultFilenameFormat = QStringLiteral("Clipwren {date} at {time}");

    // Preference keys, as stored.
    struct Keys {
        static inline const QString hasCompletedOnboarding =
            QStringLiteral("hasCompletedOnboarding");
        static inline const QString saveFolder = QStringLiteral("saveFolder");
        static inline const QString clipboardOnly = QStringLiteral("clipboardOnly");
        static inline const QString imageFormat = QStringLiteral("imageFormat");
        static inline const QString filenameFormat = QStringLiteral("filenameFormat");
        static inline const QString launchAtStartup = QStringLiteral("launchAtStartup");
        static inline const QString showNotification = QStringLiteral("showNotification");
        static inline const QString captureSound = QStringLiteral("captureSound");
        static inline const QString lastCaptureArea = QStringLiteral("lastCaptureArea");
    };

    SettingsStore(Preferences& preferences, FolderBookmarks& folderBookmarks,
                  LoginItemService& loginItems, const Clock& clock, QObject* parent = nullptr);

    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    void setHasCompletedOnboarding(bool value);
    // An empty URL means no folder was chosen.
    QUrl saveFolderURL() const { return saveFolderURL_; }
    void setSaveFolderURL(const QUrl& url);
    bool clipboardOnly() const { return clipboardOnly_; }
    void setClipboardOnly(bool value);
    ImageFormat imageFormat() const { return imageFormat_; }
    void setImageFormat(ImageFormat format);
    QString filenameFormat() const { return filenameFormat_; }
    void setFilenameFormat(const QString& pattern);
    bool launchAtStartup() const { return launchAtStartup_; }
    void setLaunchAtStartup(bool value);
    bool showNotification() const { return showNotification_; }
    void setShowNotification(bool value);
    bool captureSound() const { return captureSound_; }
    void setCaptureSound(bool value);
    // The area of the last completed Area capture, in screen coordinates.
    std::optional<QRect> lastCaptureArea() const { return lastCaptureArea_; }
    void setLastCaptureArea(const QRect& area);
    // The colour and size the markup tool was last used with; nothing before
    // it was ever given one.
    std::optional<MarkupStyle> markupStyle(MarkupTool tool) const;
    void setMarkupStyle(MarkupTool tool, const MarkupStyle& style);
    // The key a tool's style is stored under.
    static QString markupStyleKey(MarkupTool tool);

    // The file name, without extension, for a capture made now: the pattern with
    // every "{date}" and "{time}" replaced.
    QString generateFilename() const;

signals:
    void hasCompletedOnboardingChanged();
    void saveFolderURLChanged();
    void clipboardOnlyChanged();
    void imageFormatChanged();
    void filenameFormatChanged();
    void launchAtStartupChanged();
    void showNotificationChanged();
    void captureSoundChanged();
    void lastCaptureAreaChanged();

private:
    void load();
    void updateLoginItem();
    // Stores a boolean property, tells its observers, and writes it under key.
    void assignBoolean(bool& field, bool value, void (SettingsStore::*changed)(),
                       const QString& key);

    Preferences& preferences_;
    FolderBookmarks& folderBookmarks_;
    LoginItemService& loginItems_;
    const Clock& clock_;

    bool hasCompletedOnboarding_ = false;
    QUrl saveFolderURL_;
    bool clipboardOnly_ = false;
    ImageFormat imageFormat_ = ImageFormat::png;
    QString filenameFormat_ = defaultFilenameFormat;
    bool launchAtStartup_ = false;
    bool showNotification_ = true;
    bool captureSound_ = true;
    std::optional<QRect> lastCaptureArea_;
};
