#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The per-user preferences store: a flat map of keys to text or bytes.
// Reads never fail loudly: a missing or unreadable value is simply absent.
class Preferences {
public:
    virtual ~Preferences() = default;

    // The stored text under key, or nothing when the key is absent or holds no text.
    virtual std::optional<QString> text(const QString& key) const = 0;
    // The stored bytes under key, or nothing when the key is absent.
    virtual std::optional<QByteArray> bytes(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& value) = 0;
    virtual void setBytes(const QString& key, const QByteArray& value) = 0;
    virtual void remove(const QString& key) = 0;

    // "true", "1" or "yes" in any letter case read as true; anything else, or nothing, as false.
    bool boolForKey(const QString& key) const;
    // The value only when the stored text is exactly "true" or "false".
    std::optional<bool> storedBool(const QString& key) const;
    void setBool(const QString& key, bool value);
};
