#include "platform/linux/gnome/GnomeCustomKeyBinding.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/linux/gnome/GnomeAccelerator.h"

// GLib names a structure member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

namespace {

constexpr char listSchemaId[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char entrySchemaId[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char listKey[] = "custom-keybindings";
// What GNOME's Settings shows for our shortcut.
constexpr char entryName[] = "Clipwren";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct SchemaSourceUnref {
    void operator()(GSettingsSchemaSource* source) const { g_settings_schema_source_unref(source); }
};
using SettingsPointer = std::unique_ptr<GSettings, ObjectUnref>;
using BackendPointer = std::unique_ptr<GSettingsBackend, ObjectUnref>;
using SchemaPointer = std::unique_ptr<GSettingsSchema, SchemaUnref>;

bool hasKeyOfType(GSettingsSchema* schema, const char* key, const char* type) {
    if (!g_settings_schema_has_key(schema, key)) {
        return false;
    }
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const bool matches =
        g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE(type));
    g_settings_schema_key_unref(schemaKey);
    return matches;
}

// GSettings ends the program on a malformed path; the list is anyone's to write.
bool isValidPath(const QByteArray& path) {
    return path.startsWith('/') && path.endsWith('/') && !path.contains("//");
}

QString stringOf(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

QList<QByteArray> listOf(GSettings* settings) {
    gchar** paths = g_settings_get_strv(settings, listKey);
    QList<QByteArray> list;
    for (gchar** path = paths; *path != nullptr; ++path) {
        list.append(QByteArray(*path));
    }
    g_strfreev(paths);
    return list;
}

bool setList(GSettings* settings, const QList<QByteArray>& list) {
    std::vector<const gchar*> paths;
    paths.reserve(list.size() + 1);
    for (const QByteArray& path : list) {
        paths.push_back(path.constData());
    }
    paths.push_back(nullptr);
    return g_settings_set_strv(settings, listKey, paths.data());
}

// GNOME parses the command as a shell would, without running a shell.
QString commandLineOf(const QString& program) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(program).hasMatch()) {
        return program;
    }
    gchar* quoted = g_shell_quote(program.toUtf8().constData());
    QString line = QString::fromUtf8(quoted);
    g_free(quoted);
    return line;
}

}  // namespace

struct GnomeCustomKeyBinding::Schemas {
    SchemaPointer list;
    SchemaPointer entry;
    // Empty for the user's own settings.
    QByteArray keyFile;

    BackendPointer backend() const {
        if (keyFile.isEmpty()) {
            // It comes with a reference of our own.
            return BackendPointer(g_settings_backend_get_default());
        }
        // A fresh one each time: it reads the file as it is now.
        return BackendPointer(g_keyfile_settings_backend_new(keyFile.constData(), "/", nullptr));
    }
};

namespace {

SettingsPointer openList(const BackendPointer& backend, GSettingsSchema* schema) {
    return SettingsPointer(g_settings_new_full(schema, backend.get(), nullptr));
}

SettingsPointer openEntry(const BackendPointer& backend, GSettingsSchema* schema,
                          const QByteArray& path) {
    return SettingsPointer(g_settings_new_full(schema, backend.get(), path.constData()));
}

}  // namespace

std::unique_ptr<GnomeCustomKeyBinding> GnomeCustomKeyBinding::create(const QString& command,
                                                                     const Store& store) {
    std::unique_ptr<GSettingsSchemaSource, SchemaSourceUnref> source;
    if (store.schemaFolder.isEmpty()) {
        GSettingsSchemaSource* installed = g_settings_schema_source_get_default();
        if (installed == nullptr) {
            return nullptr;
        }
        source.reset(g_settings_schema_source_ref(installed));
    } else {
        source.reset(g_settings_schema_source_new_from_directory(
            store.schemaFolder.toUtf8().constData(), nullptr, TRUE, nullptr));
        if (!source) {
            return nullptr;
        }
    }

    auto schemas = std::make_unique<Schemas>();
    schemas->list.reset(g_settings_schema_source_lookup(source.get(), listSchemaId, TRUE));
    schemas->entry.reset(g_settings_schema_source_lookup(source.get(), entrySchemaId, TRUE));
    if (!schemas->list || !schemas->entry || !hasKeyOfType(schemas->list.get(), listKey, "as") ||
        !hasKeyOfType(schemas->entry.get(), "name", "s") ||
        !hasKeyOfType(schemas->entry.get(), "command", "s") ||
        !hasKeyOfType(schemas->entry.get(), "binding", "s")) {
        return nullptr;
    }
    schemas->keyFile = store.keyFile.toUtf8();
    if (store.keyFile.isEmpty()) {
        // Without dconf, GSettings keeps what is written in memory only.
        const BackendPointer backend = schemas->backend();
        const QByteArray kind = G_OBJECT_TYPE_NAME(backend.get());
        if (kind == "GMemorySettingsBackend" || kind == "GNullSettingsBackend") {
            return nullptr;
        }
    }
    return std::unique_ptr<GnomeCustomKeyBinding>(
        new GnomeCustomKeyBinding(command, std::move(schemas)));
}

GnomeCustomKeyBinding::GnomeCustomKeyBinding(QString command, std::unique_ptr<Schemas> schemas)
    : command_(std::move(command)), schemas_(std::move(schemas)) {}

GnomeCustomKeyBinding::~GnomeCustomKeyBinding() = default;

QString GnomeCustomKeyBinding::desktopName() const {
    return QStringLiteral("GNOME");
}

DesktopKeyBinding::State GnomeCustomKeyBinding::state() const {
    const BackendPointer backend = schemas_->backend();
    const SettingsPointer list = openList(backend, schemas_->list.get());
    if (listOf(list.get()).contains(QByteArray(entryPath))) {
        return State::present;
    }
    return g_settings_is_writable(list.get(), listKey) ? State::absent : State::locked;
}

DesktopKeyBinding::Addition GnomeCustomKeyBinding::add(GlobalHotKeys::KeyCombination keys) {
    const std::optional<QString> accelerator = GnomeAccelerator::format(keys);
    if (!accelerator) {
        return {Addition::Outcome::failed, {}};
    }
    const BackendPointer backend = schemas_->backend();
    const SettingsPointer list = openList(backend, schemas_->list.get());
    QList<QByteArray> paths = listOf(list.get());

    // Two shortcuts on the same keys: GNOME would run only one of them.
    for (const QByteArray& path : paths) {
        if (path == entryPath || !isValidPath(path)) {
            continue;
        }
        const SettingsPointer other = openEntry(backend, schemas_->entry.get(), path);
        if (GnomeAccelerator::parse(stringOf(other.get(), "binding")) == keys) {
            const QString name = stringOf(other.get(), "name");
            return {Addition::Outcome::taken, name.isEmpty() ? QString::fromUtf8(path) : name};
        }
    }

    const SettingsPointer entry = openEntry(backend, schemas_->entry.get(), QByteArray(entryPath));
    bool written = g_settings_set_string(entry.get(), "name", entryName) &&
                   g_settings_set_string(entry.get(), "command",
                                         commandLineOf(command_).toUtf8().constData()) &&
                   g_settings_set_string(entry.get(), "binding", accelerator->toUtf8().constData());
    // The entry goes into the list last: GNOME picks it up complete.
    if (written && !paths.contains(QByteArray(entryPath))) {
        paths.append(QByteArray(entryPath));
        written = setList(list.get(), paths);
    }
    g_settings_sync();
    // dconf may still refuse what it was handed; only what reads back counts.
    if (!written || state() != State::present) {
        return {Addition::Outcome::failed, {}};
    }
    return {Addition::Outcome::added, {}};
}

bool GnomeCustomKeyBinding::remove() {
    const BackendPointer backend = schemas_->backend();
    const SettingsPointer list = openList(backend, schemas_->list.get());
    QList<QByteArray> paths = listOf(list.get());
    if (paths.removeAll(QByteArray(entryPath)) > 0 && !setList(list.get(), paths)) {
        return false;
    }
    const SettingsPointer entry = openEntry(backend, schemas_->entry.get(), QByteArray(entryPath));
    for (const char* key : {"name", "command", "binding"}) {
        g_settings_reset(entry.get(), key);
    }
    g_settings_sync();
    return state() != State::present;
}
