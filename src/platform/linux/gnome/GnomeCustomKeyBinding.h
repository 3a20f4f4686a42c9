#pragma once

#include <QString>
#include <memory>

#include "platform/DesktopKeyBinding.h"

// Our shortcut among GNOME's custom keyboard shortcuts, written as GNOME's
// keyboard settings write theirs: a path in the media-keys settings'
// custom-keybindings list, and the name, command and keys under that path.
// GNOME's settings daemon runs the command when the keys are pressed, and
// the user sees, changes or removes it in GNOME's Settings like any other.
class GnomeCustomKeyBinding final : public DesktopKeyBinding {
public:
    // The path of our entry in the list.
    static constexpr char entryPath[] =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/clipwren/";

    // Where the settings live: the user's own, as GNOME reads them, or for
    // tests a key file read with the schemas of a folder.
    struct Store {
        QString schemaFolder;
        QString keyFile;
    };

    // Nothing where GNOME's media-keys settings are not installed, or where
    // settings are not kept between runs (no dconf): a shortcut written
    // there would do nothing. `command` is the program GNOME runs.
    static std::unique_ptr<GnomeCustomKeyBinding> create(const QString& command,
                                                         const Store& store = {});
    ~GnomeCustomKeyBinding() override;

    QString desktopName() const override;
    State state() const override;
    Addition add(GlobalHotKeys::KeyCombination keys) override;
    bool remove() override;

private:
    struct Schemas;
    GnomeCustomKeyBinding(QString command, std::unique_ptr<Schemas> schemas);

    QString command_;
    std::unique_ptr<Schemas> schemas_;
};
