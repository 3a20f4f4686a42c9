#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

class VirtualDesktop;

// Reads the clipboard of a virtual desktop as another program would, through
// xclip, which asks the clipboard's owner for one type at a time.
class ClipboardReader {
public:
    explicit ClipboardReader(const VirtualDesktop& desktop) : desktop_(desktop) {}

    // The types the owner offers, in its order; nothing when no one owns it.
    std::optional<QStringList> targets() const;
    // The data of one type; nothing when the owner refuses it or it is empty.
    std::optional<QByteArray> read(const QString& type) const;
    // The types an owner offers beside its data types (the selection protocol's own).
    static bool isProtocolTarget(const QString& target);

private:
    const VirtualDesktop& desktop_;
};
