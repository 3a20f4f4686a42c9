/*
 * Tests the conversion between key combinations and GNOME's accelerator strings, and the adding
 * and removing of the app's own entry among GNOME's custom shortcuts. For the latter the fixture
 * builds a small GSettings setup in a temporary folder, with compiled schemas and a key file as
 * the store. GnomeCustomKeyBinding is given that store, while the checks read and write it with
 * the gsettings program in a separate process, so they see what has really been saved. A shortcut
 * has two pieces that must agree: an entry with name, command and binding, and its path in the
 * custom-keybindings list.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "QtPrinters.h"
#include "platform/linux/gnome/GnomeAccelerator.h"
#include "platform/linux/gnome/GnomeCustomKeyBinding.h"
#include "support/TestFiles.h"

namespace {

using Keys = GlobalHotKeys::KeyCombination;
using Outcome = DesktopKeyBinding::Addition::Outcome;

constexpr Keys superShiftS{U's', GlobalHotKeys::super | GlobalHotKeys::shift};

TEST(GnomeAcceleratorTest, WritesOurKeysAsGnomesSettingsDo) {
    // Modifiers come out in a fixed order, Shift before Super and Control before Alt, and a
    // capital S gives the same text as a small one. What the format does not cover, here a slash
    // or no character at all, gives nullopt instead of a partial string.
    EXPECT_EQ(GnomeAccelerator::format(superShiftS), QStringLiteral("<Shift><Super>s"));
    EXPECT_EQ(GnomeAccelerator::format({U'S', GlobalHotKeys::super | GlobalHotKeys::shift}),
              QStringLiteral("<Shift><Super>s"));
    EXPECT_EQ(GnomeAccelerator::format({U'4', GlobalHotKeys::control | GlobalHotKeys::alt}),
              QStringLiteral("<Control><Alt>4"));
    EXPECT_EQ(GnomeAccelerator::format({U'/', GlobalHotKeys::super}), std::nullopt);
    EXPECT_EQ(GnomeAccelerator::format({0, GlobalHotKeys::super}), std::nullopt);
}

TEST(GnomeAcceleratorTest, ReadsEverySpellingGnomeAccepts) {
    struct Case {
        const char* accelerator;
        std::optional<Keys> keys;
    };
    // Modifier names match in either case, and several names mean one modifier: mod4 is super,
    // Primary and Ctrl are control. Order plays no part, so the first three rows give the same
    // value.
    const Case cases[] = {
        {"<Super><Shift>s", superShiftS},
        {"<Shift><Super>S", superShiftS},
        {"<shift><mod4>s", superShiftS},
        {"<Primary><Alt>t", Keys{U't', GlobalHotKeys::control | GlobalHotKeys::alt}},
        {"<Ctrl>7", Keys{U'7', GlobalHotKeys::control}},
        {"s", Keys{U's', GlobalHotKeys::noModifier}},
        // Not ours to compare: a named key, a modifier we do not use, disabled, broken.
        {"<Super>Print", std::nullopt},
        {"<Hyper><Shift>s", std::nullopt},
        {"", std::nullopt},
        {"<Super", std::nullopt},
        {"<Super><Shift>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelerator);
        EXPECT_EQ(GnomeAccelerator::parse(QString::fromUtf8(c.accelerator)), c.keys);
    }
}

// GNOME's two media-keys schemas, as far as custom shortcuts go.
constexpr char schemas[] = R"(<schemalist>
  <schema id="org.gnome.settings-daemon.plugins.media-keys"
          path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="custom-keybindings" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>''</default></key>
    <key name="command" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

// The id has to match the schema text above. The entry schema there has no path of its own, so
// whoever uses it must supply one, and customPath is the common beginning.
constexpr char listSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char customPath[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// The user's keyboard settings in a key file, read and written with the
// `gsettings` tool as GNOME's own Settings would.
class GnomeCustomKeyBindingTest : public ::testing::Test {
protected:
    // GSettings reads compiled schemas, not the XML, so they are compiled here, before a test body
    // runs.
    GnomeCustomKeyBindingTest() {
        QDir().mkpath(schemaFolder());
        TestFiles::writeFile(schemaFolder() + QStringLiteral("/media-keys.gschema.xml"), schemas);
        EXPECT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {schemaFolder()}), 0);
    }

    QString schemaFolder() const { return home.filePath(QStringLiteral("schemas")); }
    // Where the key file backend of `gsettings` keeps them.
    GnomeCustomKeyBinding::Store store() const {
        // This is the file that gsettings() writes: the key file backend puts it under
        // XDG_CONFIG_HOME, which is set to the same config folder there. If one path changes, the
        // other must too.
        return {schemaFolder(), home.filePath(QStringLiteral("config/glib-2.0/settings/keyfile"))};
    }
    std::unique_ptr<GnomeCustomKeyBinding> binding(
        const QString& command = QStringLiteral("/usr/bin/clipwren")) const {
        return GnomeCustomKeyBinding::create(command, store());
    }

    // Joins schema id and path with a colon, as the tool wants for a schema without a fixed path.
    // For custom0 the part after the colon is customPath followed by "custom0/"; the closing slash
    // is required.
    static QString entrySchema(const QString& name) {
        return QStringLiteral("%1.custom-keybinding:%2%3/")
            .arg(QLatin1String(listSchema), QLatin1String(customPath), name);
    }
    static QString entryPath(const QString& name) {
        return QLatin1String(customPath) + name + QLatin1Char('/');
    }

    // Runs the tool with its own backend, schema folder and config folder, so the settings of
    // whoever runs the tests stay untouched. The result is the value as gsettings prints it,
    // quotes included, which is why the expected strings carry quotes inside them.
    QString gsettings(const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        environment.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), schemaFolder());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("gsettings"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    QString list() const {
        return gsettings({QStringLiteral("get"), QLatin1String(listSchema),
                          QStringLiteral("custom-keybindings")});
    }
    QString entryValue(const QString& name, const QString& key) const {
        return gsettings({QStringLiteral("get"), entrySchema(name), key});
    }
    // A shortcut the user made in GNOME's Settings.
    void addUsersShortcut(const QString& name, const QString& title, const QString& keys) const {
        // Fills the entry only; the shortcut is not in the list until setList() names its path.
        gsettings({QStringLiteral("set"), entrySchema(name), QStringLiteral("name"), title});
        gsettings({QStringLiteral("set"), entrySchema(name), QStringLiteral("command"),
                   QStringLiteral("gnome-terminal")});
        gsettings({QStringLiteral("set"), entrySchema(name), QStringLiteral("binding"), keys});
    }
    void setList(const QStringList& paths) const {
        // Builds the text form of a string array: paths a and b give ['a', 'b']. It replaces the
        // whole list, and the paths must not contain a single quote themselves.
        QStringList quoted;
        for (const QString& path : paths) {
            quoted.append(QLatin1Char('\'') + path + QLatin1Char('\''));
        }
        gsettings({QStringLiteral("set"), QLatin1String(listSchema),
                   QStringLiteral("custom-keybindings"),
                   QStringLiteral("[%1]").arg(quoted.join(QStringLiteral(", ")))});
    }

    QTemporaryDir home;
};

TEST_F(GnomeCustomKeyBindingTest, AddsItselfBesideTheUsersShortcutsAndLeavesThemWhenRemoved) {
    addUsersShortcut(QStringLiteral("custom0"), QStringLiteral("Terminal"),
                     QStringLiteral("<Primary><Alt>t"));
    setList({entryPath(QStringLiteral("custom0"))});
    const auto ours = binding();
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->desktopName(), QStringLiteral("GNOME"));
    EXPECT_EQ(ours->state(), DesktopKeyBinding::State::absent);

    EXPECT_EQ(ours->add(superShiftS).outcome, Outcome::added);

    EXPECT_EQ(ours->state(), DesktopKeyBinding::State::present);
    EXPECT_EQ(list(), QStringLiteral("['%1', '%2']")
                          .arg(entryPath(QStringLiteral("custom0")),
                               QLatin1String(GnomeCustomKeyBinding::entryPath)));
    EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("name")), u"'Clipwren'"_qs);
    EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("command")),
              u"'/usr/bin/clipwren'"_qs);
    EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("binding")),
              u"'<Shift><Super>s'"_qs);

    // Added again (the user pressed twice): still one entry.
    EXPECT_EQ(ours->add(superShiftS).outcome, Outcome::added);
    EXPECT_EQ(list().count(QStringLiteral("clipwren")), 1);

    EXPECT_TRUE(ours->remove());

    EXPECT_EQ(ours->state(), DesktopKeyBinding::State::absent);
    EXPECT_EQ(list(), QStringLiteral("['%1']").arg(entryPath(QStringLiteral("custom0"))));
    // Reads the entry after its removal: the binding is empty again, so no keys are left behind in
    // an entry that is no longer listed.
    EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("binding")), u"''"_qs);
    EXPECT_EQ(entryValue(QStringLiteral("custom0"), QStringLiteral("binding")),
              u"'<Primary><Alt>t'"_qs);
    EXPECT_TRUE(ours->remove());  // nothing left to take out
}

TEST_F(GnomeCustomKeyBindingTest, KeysAnotherShortcutHoldsAreLeftToIt) {
    struct Case {
        const char* keys;
        const char* title;
        const char* holder;
    };
    // The three spellings mean the same keys, so they have to be compared as parsed combinations,
    // not as text. The list is set once, while the loop rewrites the one entry custom3 with the
    // next spelling and title.
    const Case cases[] = {
        {"<Super><Shift>S", "Grab the screen", "Grab the screen"},
        {"<shift><mod4>s", "Grab the screen", "Grab the screen"},
        // Without a name the settings show its path.
        {"<Shift><Super>s", "",
         "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom3/"},
    };
    setList({entryPath(QStringLiteral("custom3"))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        addUsersShortcut(QStringLiteral("custom3"), QString::fromUtf8(c.title),
                         QString::fromUtf8(c.keys));

        const DesktopKeyBinding::Addition addition = binding()->add(superShiftS);

        EXPECT_EQ(addition.outcome, Outcome::taken);
        EXPECT_EQ(addition.holder, QString::fromUtf8(c.holder));
        EXPECT_EQ(list(), QStringLiteral("['%1']").arg(entryPath(QStringLiteral("custom3"))));
        // A refusal must leave no trace: neither a path in the list nor keys in our own entry.
        EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("binding")), u"''"_qs);
    }
}

TEST_F(GnomeCustomKeyBindingTest, ACommandWithSpacesIsQuotedAndAMalformedListIsNoHarm) {
    // Paths GSettings itself would refuse to open.
    setList({QStringLiteral("no-slashes"), QStringLiteral("//twice//"), QStringLiteral("/open")});

    EXPECT_EQ(binding(QStringLiteral("/opt/my apps/clipwren"))->add(superShiftS).outcome,
              Outcome::added);

    // Two layers of quotes: the single ones belong to the stored command and keep a path with a
    // space one word; the double ones come from gsettings, which switches to them when the value
    // contains a single quote.
    EXPECT_EQ(entryValue(QStringLiteral("clipwren"), QStringLiteral("command")),
              u"\"'/opt/my apps/clipwren'\""_qs);
    // The unusable paths stay as they were, in their order, with ours added behind.
    EXPECT_EQ(list(), QStringLiteral("['no-slashes', '//twice//', '/open', '%1']")
                          .arg(QLatin1String(GnomeCustomKeyBinding::entryPath)));
}

TEST_F(GnomeCustomKeyBindingTest, NothingIsOfferedWithoutGnomesSchemas) {
    QTemporaryDir empty;
    // Without schema files the compiler still exits with 0, so the folder is there and simply
    // lacks GNOME's schemas.
    EXPECT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {empty.path()}), 0);
    EXPECT_EQ(GnomeCustomKeyBinding::create(QStringLiteral("/usr/bin/clipwren"),
                                            {empty.path(), store().keyFile}),
              nullptr);

    // Schemas of another shape: the list is not a list of paths.
    QTemporaryDir other;
    QString changed = QString::fromUtf8(schemas);
    // The list key is the one place with this text, so the replacement turns that key into a
    // string and leaves the rest. The result still compiles, which leaves the key's type as the
    // reason for the refusal.
    changed.replace(QStringLiteral("type=\"as\"><default>[]"),
                    QStringLiteral("type=\"s\"><default>''"));
    TestFiles::writeFile(other.filePath(QStringLiteral("media-keys.gschema.xml")),
                         changed.toUtf8());
    ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {other.path()}), 0);
    EXPECT_EQ(GnomeCustomKeyBinding::create(QStringLiteral("/usr/bin/clipwren"),
                                            {other.path(), store().keyFile}),
              nullptr);
}

}  // namespace
