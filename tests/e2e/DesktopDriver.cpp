/*
 * Answers questions about the virtual desktop by running command-line X tools on it and parsing
 * what they print, and sends input by running xdotool. Nothing about the desktop is kept between
 * calls, so each answer describes the moment of its call and callers poll until it is the one they
 * need. The parsed queries report a failed or unreadable answer as an empty optional, list,
 * rectangle or size, while the input methods ignore the tool's exit code. Window ids arrive in
 * decimal from xdotool and in hexadecimal from xprop, which is why there are two list parsers.
 */
#include "DesktopDriver.h"

#include <QRegularExpression>

#include "Polling.h"
#include "VirtualDesktop.h"

namespace {

const QString xdotool = QStringLiteral("xdotool");
const QString xprop = QStringLiteral("xprop");

// Finds the first "label: number" in the text, with an optional minus sign because a window can
// start left of or above the screen. "Width: 640" with the label "Width" gives 640. The match is
// case-sensitive, so "Border width" is not taken for "Width".
std::optional<int> field(const QString& text, const QString& label) {
    const QRegularExpression pattern(QRegularExpression::escape(label) +
                                     QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

}  // namespace

QList<DesktopDriver::WindowId> DesktopDriver::visibleWindows(const QString& titlePattern) const {
    // The exit code is left out on purpose of the result: a search without matches prints no ids,
    // which parses to an empty list.
    const auto result =
        desktop_.run(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), titlePattern});
    return searchResults(result.output);
}

std::optional<DesktopDriver::WindowId> DesktopDriver::visibleWindow(
    const QString& titlePattern) const {
    const QList<WindowId> windows = visibleWindows(titlePattern);
    // Two matches give no value, just like none. A caller that polls this therefore waits for a
    // unique window and never acts on an arbitrary one.
    if (windows.size() != 1) {
        return std::nullopt;
    }
    return windows.first();
}

std::optional<QRect> DesktopDriver::geometry(WindowId window) const {
    const auto result =
        desktop_.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto x = field(result.output, QStringLiteral("Absolute upper-left X"));
    const auto y = field(result.output, QStringLiteral("Absolute upper-left Y"));
    const auto width = field(result.output, QStringLiteral("Width"));
    const auto height = field(result.output, QStringLiteral("Height"));
    // One missing number rejects the whole answer, so a window that vanished in the meantime never
    // yields a partly filled rectangle.
    if (result.exitCode != 0 || !x || !y || !width || !height) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

QString DesktopDriver::properties(WindowId window, const QStringList& names) const {
    return desktop_.run(xprop, QStringList{QStringLiteral("-id"), QString::number(window)} + names)
        .output;
}

QRect DesktopDriver::workArea() const {
    const QString output =
        desktop_.run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}).output;
    // The property holds four numbers for each virtual desktop, and the match takes the first
    // four. "= 0, 32, 1920, 1048, 0, 32, 1920, 1048" gives a rectangle at (0, 32) sized 1920x1048.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(output);
    if (!match.hasMatch()) {
        return {};
    }
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

QList<QRect> DesktopDriver::monitors() const {
    // " 1: +DUMMY1 1280/339x1024/271+1920+0  DUMMY1": pixels/millimetres and the position.
    static const QRegularExpression monitor(
        QStringLiteral(R"(^\s*\d+:\s+\S+\s+(\d+)/\d+x(\d+)/\d+([+-]\d+)([+-]\d+))"),
        QRegularExpression::MultilineOption);
    const QString output =
        desktop_.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).output;
    QList<QRect> monitors;
    // The multiline option lets ^ match at each line start, and the heading line is passed over
    // because it does not begin with an index and a colon.
    auto matches = monitor.globalMatch(output);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // xrandr prints the size before the position, while QRect wants the position first. The
        // sample line above becomes QRect(1920, 0, 1280, 1024); toInt accepts the leading plus
        // sign.
        monitors.append(QRect(match.captured(3).toInt(), match.captured(4).toInt(),
                              match.captured(1).toInt(), match.captured(2).toInt()));
    }
    return monitors;
}

QSize DesktopDriver::rootSize() const {
    const auto result = desktop_.run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const auto width = field(result.output, QStringLiteral("Width"));
    const auto height = field(result.output, QStringLiteral("Height"));
    if (result.exitCode != 0 || !width || !height) {
        // A default QSize is -1 by -1, so callers can tell failure with isValid().
        return {};
    }
    return QSize(*width, *height);
}

std::optional<DesktopDriver::WindowId> DesktopDriver::activeWindow() const {
    const QList<WindowId> windows = windowIds(
        desktop_.run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
            .output);
    // A window id of 0 means that no window is active, so it is treated like a missing property.
    if (windows.isEmpty() || windows.first() == 0) {
        return std::nullopt;
    }
    return windows.first();
}

QList<DesktopDriver::WindowId> DesktopDriver::stackingOrder() const {
    return windowIds(
        desktop_.run(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")})
            .output);
}

QList<DesktopDriver::WindowId> DesktopDriver::visibleWindowsOfClass(
    const QString& windowClass) const {
    // The name is escaped and anchored, so it is compared as a whole and not as a pattern:
    // "clipwren" does not find "clipwren-helper".
    const auto result = desktop_.run(
        xdotool,
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
         QLatin1Char('^') + QRegularExpression::escape(windowClass) + QLatin1Char('$')});
    return searchResults(result.output);
}

std::optional<DesktopDriver::WindowId> DesktopDriver::trayIcon(const QString& windowClass) const {
    // The window tree, one window a line, indented by depth:
    //   0x600003 "panel": ("panel" "trayer")  24x32+0+0  +1896+0
    //         0x400006 "clipwren": ("clipwren" "clipwren")  22x30+0+0  +1897+1
    const QString tree =
        desktop_.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .output;
    // The groups are the indentation, the id and the two WM_CLASS strings in order. Windows
    // without a WM_CLASS do not match and are skipped.
    static const QRegularExpression line(
        QStringLiteral(R"re(^(\s*)(0x[0-9a-f]+) .*\("([^"]*)" "([^"]*)"\))re"));
    // Indentation of the tray host while the loop is inside its subtree, -1 outside it.
    qsizetype trayDepth = -1;
    for (const QString& text : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        const qsizetype depth = match.capturedLength(1);
        // A line indented no deeper than the host is its sibling or further out, so the subtree
        // has ended. This comes before the host test so that such a line can itself open a new
        // subtree.
        if (trayDepth >= 0 && depth <= trayDepth) {
            trayDepth = -1;
        }
        if (match.captured(4) == QLatin1String("trayer") &&
            match.captured(3) == QLatin1String("panel")) {
            trayDepth = depth;
        } else if (trayDepth >= 0 && match.captured(3) == windowClass) {
            // Base 16 accepts the 0x prefix: "0x400006" becomes 4194310.
            return match.captured(2).toULong(nullptr, 16);
        }
    }
    return std::nullopt;
}

std::optional<qint64> DesktopDriver::trayHostProcess() const {
    // Only the first id printed is used, and it stays text because it goes straight back to xprop.
    const QString owner = desktop_
                              .run(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--classname"),
                                    QStringLiteral("^panel$")})
                              .output.section(QLatin1Char('\n'), 0, 0)
                              .trimmed();
    if (owner.isEmpty()) {
        return std::nullopt;
    }
    const QString answer =
        desktop_.run(xprop, {QStringLiteral("-id"), owner, QStringLiteral("_NET_WM_PID")}).output;
    // "_NET_WM_PID(CARDINAL) = 4242" gives 4242; a window without the property has no "= number"
    // and gives no value.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(=\s*(\d+))")).match(answer);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toLongLong();
}

void DesktopDriver::activate(WindowId window) const {
    // With --sync xdotool waits for the window to become active, so a key pressed next goes to it.
    desktop_.run(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                           QString::number(window)});
}

void DesktopDriver::movePointer(QPoint position) const {
    // Waiting for the move keeps a following button press from landing at the old position.
    desktop_.run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           QString::number(position.x()), QString::number(position.y())});
}

bool DesktopDriver::pointerGrabbed() const {
    // The helper program reports through its exit code alone, 0 meaning grabbed. Its path is set
    // at build time and must be a string literal.
    return desktop_.run(QStringLiteral(CLIPWREN_POINTER_GRABBED), {}).exitCode == 0;
}

void DesktopDriver::pressButton() const {
    desktop_.run(xdotool, {QStringLiteral("mousedown"), QStringLiteral("1")});
}

void DesktopDriver::releaseButton() const {
    desktop_.run(xdotool, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

void DesktopDriver::click(QPoint position) const {
    movePointer(position);
    pressButton();
    // Long enough for a reader that polls the pointer to see the button down.
    e2e::pollPause();
    releaseButton();
}

void DesktopDriver::pressKey(const QString& key) const {
    // No window is named, so the key goes to whichever has the focus. Combinations such as
    // "ctrl+c" are one argument.
    desktop_.run(xdotool, {QStringLiteral("key"), key});
}

QList<DesktopDriver::WindowId> DesktopDriver::searchResults(const QString& xdotoolOutput) {
    QList<WindowId> windows;
    for (const QString& line : xdotoolOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const WindowId window = line.trimmed().toULong(&ok);
        // Lines that are not plain decimal numbers are dropped, so a stray message does not become
        // a window id.
        if (ok) {
            windows.append(window);
        }
    }
    return windows;
}

QList<DesktopDriver::WindowId> DesktopDriver::windowIds(const QString& xpropOutput) {
    QList<WindowId> windows;
    // Scanning starts at the '#', past the property's name and type. "window id # 0x1400003" gives
    // 20971523, and an answer without '#', as for an unset property, gives an empty list.
    const qsizetype start = xpropOutput.indexOf(QLatin1Char('#'));
    if (start < 0) {
        return windows;
    }
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    auto matches = id.globalMatch(xpropOutput.mid(start));
    while (matches.hasNext()) {
        windows.append(matches.next().captured(0).toULong(nullptr, 16));
    }
    return windows;
}
