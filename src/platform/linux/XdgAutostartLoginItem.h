#pragma once

#include <QString>

#include "platform/LoginItemService.h"

// Starting Clipwren with the session, through an XDG autostart entry named
// after the application id that runs our binary. It only ever touches entries
// it wrote itself (marked by a key of ours), under that name or the older one.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    // Runs this process's own binary from the default autostart folder.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString executablePath, QString autostartFolder);

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static QString defaultAutostartFolder();
    // <application id>.desktop, the name the entry is written under.
    static QString entryFileName();
    // clipwren.desktop, the name earlier versions wrote the entry under.
    static QString legacyEntryFileName();
    // One argument of an Exec line, quoted and escaped as desktop entries require.
    static QString execArgument(const QString& argument);
    // The binary a /proc/<pid>/exe link names, also once a package upgrade
    // has replaced or removed the file the process was started from.
    static QString executableBehindLink(const QString& procExeLink);
    // The absolute path of the binary this process runs.
    static QString runningExecutablePath();

    Status status() const override;
    bool registerItem() override;
    bool unregisterItem() override;

private:
    enum class EntryState { absent, ours, oursDisabled, foreign };

    static EntryState entryState(const QString& path);
    static bool removeEntry(const QString& path);
    bool writeEntry() const;
    QString entryPath() const;
    QString legacyEntryPath() const;

    QString executablePath_;
    QString autostartFolder_;
};
