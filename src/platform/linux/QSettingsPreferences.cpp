#include "platform/linux/QSettingsPreferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

QSettingsPreferences::QSettingsPreferences() : QSettingsPreferences(defaultFilePath()) {}

QSettingsPreferences::QSettingsPreferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    // Plain UTF-8 text in the file, so that people can read and edit it.
    settings_->setFallbacksEnabled(false);
}

QSettingsPreferences::~QSettingsPreferences() = default;

QString QSettingsPreferences::defaultFilePath() {
    // GenericConfigLocation follows XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/clipwren/clipwren.conf");
}

std::optional<QString> QSettingsPreferences::text(const QString& key) const {
    const QVariant value = settings_->value(key);
    // Hand-written lists ("a, b"), @ByteArray and @Variant values are not text.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QByteArray> QSettingsPreferences::bytes(const QString& key) const {
    const QVariant value = settings_->value(key);
    switch (value.typeId()) {
        case QMetaType::QByteArray:
            return value.toByteArray();
        case QMetaType::QString:
            return value.toString().toUtf8();
        default:
            return std::nullopt;
    }
}

void QSettingsPreferences::setText(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    write();
}

void QSettingsPreferences::setBytes(const QString& key, const QByteArray& value) {
    settings_->setValue(key, value);
    write();
}

void QSettingsPreferences::remove(const QString& key) {
    settings_->remove(key);
    write();
}

void QSettingsPreferences::write() {
    // Each assignment is its own write. When the file cannot be written the
    // value stays in memory and the next assignment tries again.
    settings_->sync();
    if (settings_->status() == QSettings::AccessError && !warnedUnwritable_) {
        // Said once: every later assignment fails the same way.
        warnedUnwritable_ = true;
        qWarning("Clipwren: settings cannot be saved to %s; changes last until Clipwren quits.",
                 qPrintable(settings_->fileName()));
    }
}
