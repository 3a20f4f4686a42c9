#pragma once

#include <QString>
#include <memory>

#include "platform/Preferences.h"

class QSettings;

// The preferences store: an INI file under the user's config directory, keys in
// its [General] group. Values live in memory as well, so a file that cannot be
// read or written costs persistence but never a value the program set.
class QSettingsPreferences final : public Preferences {
public:
    QSettingsPreferences();
    explicit QSettingsPreferences(const QString& filePath);
    ~QSettingsPreferences() override;

    // $XDG_CONFIG_HOME/clipwren/clipwren.conf, or ~/.config/clipwren/clipwren.conf.
    static QString defaultFilePath();

    std::optional<QString> text(const QString& key) const override;
    std::optional<QByteArray> bytes(const QString& key) const override;
    void setText(const QString& key, const QString& value) override;
    void setBytes(const QString& key, const QByteArray& value) override;
    void remove(const QString& key) override;

private:
    void write();

    std::unique_ptr<QSettings> settings_;
    bool warnedUnwritable_ = false;
};
