#pragma once

#include <QString>

#include "platform/LoginItemService.h"

// Starting Clipwren with the session, through an XDG autostart entry that runs
// our binary. It only ever touches an entry it wrote itself (marked by a key of
// ours); an entry of the same name written by someone else is left alone.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    // Runs QCoreApplication::applicationFilePath() from the default entry path.
    XdgAutostartLoginItem();
    XdgAutostartLoginItem(QString executablePath, QString entryPath);

    // $XDG_CONFIG_HOME/autostart/clipwren.desktop, or under ~/.config.
    static QString defaultEntryPath();
    // One argument of an Exec line, quoted and escaped as desktop entries require.
    static QString execArgument(const QString& argument);

    Status status() const override;
    bool registerItem() override;
    bool unregisterItem() override;

private:
    enum class EntryState { absent, ours, oursDisabled, foreign };

    EntryState entryState() const;
    QByteArray entryContents() const;

    QString executablePath_;
    QString entryPath_;
};
