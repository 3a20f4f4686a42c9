#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QSet>

#include "platform/linux/session/DesktopSession.h"
#include "platform/linux/session/SessionBackends.h"
#include "platform/linux/session/SessionChoice.h"

namespace {

using Kind = DesktopSession::Kind;

QProcessEnvironment environmentOf(const QList<std::pair<QString, QString>>& variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    return environment;
}

struct DetectionCase {
    const char* what;
    QList<std::pair<QString, QString>> variables;
    DesktopSession expected;
};

TEST(DesktopSessionTest, TheEnvironmentNamesTheSession) {
    const QString display = QStringLiteral("DISPLAY");
    const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
    const QString desktop = QStringLiteral("XDG_CURRENT_DESKTOP");
    const QString type = QStringLiteral("XDG_SESSION_TYPE");
    const QString override = QStringLiteral("CLIPWREN_SESSION");
    const DetectionCase cases[] = {
        {"nothing at all", {}, {Kind::x11, {}}},
        {"an X11 desktop", {{display, ":0"}, {desktop, "XFCE"}}, {Kind::x11, {}}},
        {"X11 session of a desktop that also has Wayland",
         {{display, ":0"}, {desktop, "KDE"}, {type, "x11"}},
         {Kind::x11, {}}},
        {"sway by its socket",
         {{wayland, "wayland-1"}, {"SWAYSOCK", "/run/s.sock"}},
         {Kind::wlroots, "sway"}},
        {"sway's socket wins over a stale desktop name",
         {{wayland, "wayland-1"}, {"SWAYSOCK", "/run/s.sock"}, {desktop, "GNOME"}},
         {Kind::wlroots, "sway"}},
        {"Hyprland",
         {{wayland, "wayland-1"}, {"HYPRLAND_INSTANCE_SIGNATURE", "abc"}},
         {Kind::wlroots, "Hyprland"}},
        {"sway by name only", {{wayland, "wayland-1"}, {desktop, "sway"}}, {Kind::wlroots, "sway"}},
        {"KDE", {{wayland, "wayland-0"}, {desktop, "KDE"}}, {Kind::kde, "KWin"}},
        {"Ubuntu's GNOME",
         {{wayland, "wayland-0"}, {desktop, "ubuntu:GNOME"}},
         {Kind::gnome, "Mutter"}},
        {"Wayland without a socket name",
         {{type, "wayland"}, {desktop, "GNOME"}},
         {Kind::gnome, "Mutter"}},
        {"an unknown compositor",
         {{wayland, "wayland-0"}, {desktop, "Weston"}},
         {Kind::otherWayland, {}}},
        {"the override wins",
         {{wayland, "wayland-0"}, {desktop, "KDE"}, {override, "x11"}},
         {Kind::x11, {}}},
        {"the override in any case",
         {{display, ":0"}, {override, " Sway "}},
         {Kind::wlroots, "sway"}},
        {"an unknown override is ignored",
         {{wayland, "wayland-0"}, {desktop, "KDE"}, {override, "windows"}},
         {Kind::kde, "KWin"}},
    };
    for (const DetectionCase& testCase : cases) {
        EXPECT_EQ(DesktopSession::detect(environmentOf(testCase.variables)), testCase.expected)
            << testCase.what;
    }
}

TEST(DesktopSessionTest, AnUnknownOverrideIsReported) {
    QString ignored;
    DesktopSession::detect(environmentOf({{"CLIPWREN_SESSION", "mir"}}), &ignored);
    EXPECT_EQ(ignored, QStringLiteral("mir"));
}

// What answers on the session bus: the compositor, GNOME Shell's version,
// and the screenshot and shortcut portals' versions.
SessionBusServices answering(bool kwin, const char* shellVersion, uint screenshotPortal,
                             uint globalShortcutsPortal) {
    SessionBusServices services;
    services.kwin = kwin;
    services.gnomeShell = shellVersion != nullptr;
    services.gnomeShellVersion = QString::fromLatin1(shellVersion);
    services.screenshotPortal = screenshotPortal;
    services.globalShortcutsPortal = globalShortcutsPortal;
    return services;
}

struct BackendsCase {
    const char* what;
    DesktopSession session;
    QList<std::pair<QString, QString>> variables;
    QSet<QString> installed;
    SessionBackends::Capture capture;
    SessionBackends::Clipboard clipboard;
    SessionBackends::Shortcut shortcut;
    SessionBackends::Windows windows;
    SessionBusServices services = SessionBusServices();
};

TEST(SessionBackendsTest, EachSessionGetsTheBackendsThatWorkThere) {
    using Capture = SessionBackends::Capture;
    using Clipboard = SessionBackends::Clipboard;
    using Shortcut = SessionBackends::Shortcut;
    using Windows = SessionBackends::Windows;
    const QString wlCopy = QStringLiteral("wl-copy");
    const std::pair<QString, QString> xwayland{"DISPLAY", ":1"};
    const std::pair<QString, QString> swaySocket{"SWAYSOCK", "/run/s.sock"};
    SessionBusServices startable = answering(true, nullptr, 0, 0);
    startable.portalStartable = true;
    const BackendsCase cases[] = {
        {"X11 keeps everything on the X server",
         {Kind::x11, {}},
         {{"DISPLAY", ":0"}},
         {wlCopy},
         Capture::x11,
         Clipboard::qt,
         Shortcut::x11,
         Windows::x11},
        {"sway",
         {Kind::wlroots, "sway"},
         {xwayland, swaySocket},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::swayBinding,
         Windows::xwayland},
        {"sway without wl-clipboard",
         {Kind::wlroots, "sway"},
         {xwayland, swaySocket},
         {},
         Capture::wlroots,
         Clipboard::qt,
         Shortcut::swayBinding,
         Windows::xwayland},
        {"sway named by an override but not running",
         {Kind::wlroots, "sway"},
         {xwayland},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::none,
         Windows::xwayland},
        {"Hyprland binds through its IPC",
         {Kind::wlroots, "Hyprland"},
         {xwayland, {"HYPRLAND_INSTANCE_SIGNATURE", "abc_1_2"}},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::hyprlandBinding,
         Windows::xwayland},
        {"Hyprland named by an override but not running",
         {Kind::wlroots, "Hyprland"},
         {xwayland},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::none,
         Windows::xwayland},
        {"without XWayland the windows are native",
         {Kind::wlroots, "sway"},
         {swaySocket},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::swayBinding,
         Windows::wayland},
        {"a platform the user chose is kept",
         {Kind::wlroots, "sway"},
         {xwayland, swaySocket, {"QT_QPA_PLATFORM", "wayland"}},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::swayBinding,
         Windows::wayland},
        {"KDE without a screenshot portal cannot capture but has data-control",
         {Kind::kde, "KWin"},
         {xwayland},
         {wlCopy},
         Capture::unavailable,
         Clipboard::wlCopy,
         Shortcut::none,
         Windows::xwayland},
        {"KDE asks KWin itself first",
         {Kind::kde, "KWin"},
         {xwayland},
         {wlCopy},
         Capture::kwin,
         Clipboard::wlCopy,
         Shortcut::portal,
         Windows::xwayland,
         answering(true, nullptr, 2, 1)},
        {"KDE where KWin does not answer on the bus uses its portal",
         {Kind::kde, "KWin"},
         {xwayland},
         {wlCopy},
         Capture::portal,
         Clipboard::wlCopy,
         Shortcut::portal,
         Windows::xwayland,
         answering(false, nullptr, 2, 1)},
        {"KDE whose portal is not started yet",
         {Kind::kde, "KWin"},
         {xwayland},
         {wlCopy},
         Capture::kwin,
         Clipboard::wlCopy,
         Shortcut::portal,
         Windows::xwayland,
         startable},
        {"GNOME keeps Qt's clipboard on XWayland",
         {Kind::gnome, "Mutter"},
         {xwayland},
         {wlCopy},
         Capture::portal,
         Clipboard::qt,
         Shortcut::none,
         Windows::xwayland,
         answering(false, "43.9", 2, 0)},
        {"GNOME before 48 does not use another desktop's shortcut portal",
         {Kind::gnome, "Mutter"},
         {xwayland},
         {},
         Capture::portal,
         Clipboard::qt,
         Shortcut::none,
         Windows::xwayland,
         answering(false, "43.9", 2, 1)},
        {"GNOME 48 has its own",
         {Kind::gnome, "Mutter"},
         {xwayland},
         {},
         Capture::portal,
         Clipboard::qt,
         Shortcut::portal,
         Windows::xwayland,
         answering(false, "48.1", 2, 1)},
        {"another Wayland desktop with a screenshot portal",
         {Kind::otherWayland, {}},
         {xwayland},
         {wlCopy},
         Capture::portal,
         Clipboard::wlCopy,
         Shortcut::none,
         Windows::xwayland,
         answering(false, nullptr, 1, 1)},
        {"sway ignores the portals",
         {Kind::wlroots, "sway"},
         {xwayland, swaySocket},
         {wlCopy},
         Capture::wlroots,
         Clipboard::wlCopy,
         Shortcut::swayBinding,
         Windows::xwayland,
         answering(false, nullptr, 1, 1)},
    };
    for (const BackendsCase& testCase : cases) {
        const SessionBackends backends = SessionBackends::choose(
            testCase.session, environmentOf(testCase.variables),
            [&](const QString& program) { return testCase.installed.contains(program); },
            testCase.services);
        EXPECT_EQ(backends.capture, testCase.capture) << testCase.what;
        EXPECT_EQ(backends.clipboard, testCase.clipboard) << testCase.what;
        EXPECT_EQ(backends.shortcut, testCase.shortcut) << testCase.what;
        EXPECT_EQ(backends.windows, testCase.windows) << testCase.what;
        EXPECT_EQ(backends.unavailableReason.isEmpty(), testCase.capture != Capture::unavailable)
            << testCase.what;
    }
}

TEST(SessionBackendsTest, TheToolbarTakesTheFocusForEscapeOnlyWhereNothingElseBringsIt) {
    const std::pair<QString, QString> xwayland{"DISPLAY", ":1"};
    const std::pair<QString, QString> swaySocket{"SWAYSOCK", "/run/s.sock"};
    const struct {
        const char* what;
        DesktopSession session;
        QList<std::pair<QString, QString>> variables;
        bool takesFocus;
    } cases[] = {
        {"X11 hears keys wherever the focus is", {Kind::x11, {}}, {{"DISPLAY", ":0"}}, false},
        {"GNOME", {Kind::gnome, "Mutter"}, {xwayland}, true},
        {"KDE Plasma", {Kind::kde, "KWin"}, {xwayland}, true},
        {"another Wayland desktop", {Kind::otherWayland, {}}, {xwayland}, true},
        {"sway binds Escape itself", {Kind::wlroots, "sway"}, {xwayland, swaySocket}, false},
        {"Hyprland",
         {Kind::wlroots, "Hyprland"},
         {xwayland, {"HYPRLAND_INSTANCE_SIGNATURE", "abc_1_2"}},
         false},
        {"native Wayland windows", {Kind::gnome, "Mutter"}, {}, false},
    };
    for (const auto& testCase : cases) {
        const SessionBackends backends =
            SessionBackends::choose(testCase.session, environmentOf(testCase.variables),
                                    [](const QString&) { return true; });
        EXPECT_EQ(backends.toolbarTakesFocus, testCase.takesFocus) << testCase.what;
    }
}

TEST(SessionBackendsTest, AnUnavailableCaptureNamesTheDesktopAndWhatToDo) {
    const DesktopSession kde{Kind::kde, QStringLiteral("KWin")};
    const SessionBackends backends =
        SessionBackends::choose(kde, environmentOf({}), [](const QString&) { return true; });
    EXPECT_TRUE(backends.unavailableReason.contains(QStringLiteral("KDE Plasma")));
    EXPECT_TRUE(backends.unavailableReason.contains(QStringLiteral("X11")));
    EXPECT_TRUE(backends.unavailableReason.contains(QStringLiteral("xdg-desktop-portal-kde")));
    EXPECT_EQ(backends.describe(kde),
              QStringLiteral("session wayland/kde: capture unavailable, clipboard wl-copy, "
                             "shortcut none (bind `clipwren` in the desktop's keyboard settings), "
                             "windows Wayland"));
}

TEST(SessionBackendsTest, OnGnomeTheShortcutIsTheOneItsKeyboardSettingsHold) {
    const DesktopSession gnome{Kind::gnome, QStringLiteral("Mutter")};
    SessionBackends backends;
    backends.capture = SessionBackends::Capture::portal;
    backends.shortcut = SessionBackends::Shortcut::none;
    backends.windows = SessionBackends::Windows::xwayland;
    EXPECT_EQ(backends.describe(gnome),
              QStringLiteral("session wayland/gnome: capture screenshot portal, clipboard Qt, "
                             "shortcut GNOME's keyboard settings (Clipwren's settings add it "
                             "there), windows XWayland"));
}

struct ChoiceCase {
    const char* what;
    QList<std::pair<QString, QString>> variables;
    SessionBusServices answers;
    bool busAsked;
    DesktopSession expected;
};

// The bus is asked only where the environment cannot tell enough, and what
// answers there wins over a stale desktop name, but not over an override.
TEST(SessionChoiceTest, TheBusConfirmsTheDesktopWhereItMatters) {
    const std::pair<QString, QString> wayland{"WAYLAND_DISPLAY", "wayland-0"};
    const auto desktop = [](const char* name) {
        return std::pair<QString, QString>{"XDG_CURRENT_DESKTOP", name};
    };
    const SessionBusServices kwin = answering(true, nullptr, 0, 0);
    const SessionBusServices shell = answering(false, "43.9", 0, 0);
    const ChoiceCase cases[] = {
        {"X11", {{"DISPLAY", ":0"}, desktop("KDE")}, kwin, false, {Kind::x11, {}}},
        {"sway", {wayland, {"SWAYSOCK", "/s"}}, kwin, false, {Kind::wlroots, "sway"}},
        {"KDE confirmed", {wayland, desktop("KDE")}, kwin, true, {Kind::kde, "KWin"}},
        {"a stale name loses to the shell that answers",
         {wayland, desktop("KDE")},
         shell,
         true,
         {Kind::gnome, "Mutter"}},
        {"an unknown name is found out", {wayland, desktop("")}, kwin, true, {Kind::kde, "KWin"}},
        {"no answer keeps the name",
         {wayland, desktop("GNOME")},
         {},
         true,
         {Kind::gnome, "Mutter"}},
        {"both answering keeps the name",
         {wayland, desktop("GNOME")},
         answering(true, "43.9", 0, 0),
         true,
         {Kind::gnome, "Mutter"}},
        {"an override is not second-guessed",
         {wayland, desktop("GNOME"), {"CLIPWREN_SESSION", "gnome"}},
         kwin,
         true,
         {Kind::gnome, "Mutter"}},
    };
    for (const ChoiceCase& testCase : cases) {
        bool asked = false;
        const SessionChoice choice = SessionChoice::make(
            environmentOf(testCase.variables), [](const QString&) { return true; },
            [&] {
                asked = true;
                return testCase.answers;
            });
        EXPECT_EQ(asked, testCase.busAsked) << testCase.what;
        EXPECT_EQ(choice.session, testCase.expected) << testCase.what;
    }
}

}  // namespace
