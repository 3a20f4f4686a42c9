#pragma once

#include <QMap>
#include <QVariant>

#include "platform/Preferences.h"

// Preferences in memory; a test can look at what was written.
class FakePreferences : public Preferences {
public:
    std::optional<QString> text(const QString& key) const override {
        const auto found = values.find(key);
        if (found == values.end() || found->typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        return found->toString();
    }
    std::optional<QByteArray> bytes(const QString& key) const override {
        const auto found = values.find(key);
        if (found == values.end()) {
            return std::nullopt;
        }
        return found->typeId() == QMetaType::QByteArray ? found->toByteArray()
                                                        : found->toString().toUtf8();
    }
    void setText(const QString& key, const QString& value) override { values[key] = value; }
    void setBytes(const QString& key, const QByteArray& value) override { values[key] = value; }
    void remove(const QString& key) override { values.remove(key); }

    QMap<QString, QVariant> values;
};
