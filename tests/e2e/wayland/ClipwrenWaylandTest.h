#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "CaptureToolRecorder.h"
#include "ClipwrenProcess.h"
#include "QtValuePrinting.h"
#include "RfbPointer.h"
#include "TestHome.h"
#include "TestImageViewer.h"
#include "WaylandDesktop.h"

// Each test gets its own home and its own running Clipwren (onboarding done)
// on the one headless sway desktop of the run, started by the first test.
// Whatever the test started is ended afterwards and the clipboard is cleared.
class ClipwrenWaylandTest : public ::testing::Test {
public:
    using WindowId = unsigned long;

    // Ends the shared desktop; the entry point calls it after the last test.
    static void stopDesktop();

protected:
    // The layout of the desktop's one output.
    static constexpr QSize layoutSize{1600, 900};

    ClipwrenWaylandTest();
    void SetUp() override;
    void TearDown() override;

    // Runs before the app starts, e.g. to change the output; may fail the test.
    virtual void prepareDesktop() {}
    // The app's environment: the desktop's, with the test's home.
    virtual QProcessEnvironment appEnvironment() const;

    static WaylandDesktop& desktop();

    // Waits for a line of the app's output that starts with `start`; the line, or nothing.
    std::optional<QString> waitForLogLine(const QString& start) const;
    // The PNG files in the app's save folder.
    QStringList savedFiles() const;
    // Waits for exactly one saved file and decodes it; a null image when none came.
    QImage waitForOneSavedImage() const;
    // The whole layout as grim sees it now.
    QImage grimScreenshot() const;
    // Waits until two grim screenshots in a row are the same (a re-rendered
    // background has settled) and gives the last one.
    QImage settledScreenshot() const;
    // The visible X windows on XWayland whose title matches the pattern.
    QList<WindowId> visibleWindows(const QString& titlePattern) const;
    // An X window's place on the XWayland screen, from xwininfo.
    std::optional<QRect> windowGeometry(WindowId window) const;
    // The same once it is `expected`, or what it is after a long while: a panel
    // may be resized just after it shows.
    std::optional<QRect> settledGeometry(WindowId window, QRect expected) const;
    // Whether the window bypasses the window manager (override-redirect).
    bool isOverrideRedirect(WindowId window) const;
    // Empty when the pictures have the same pixels; else how many differ and the first one.
    static QString pictureDifference(const QImage& actual, const QImage& expected);
    // The clipboard's types as wl-paste lists them (none when it is empty).
    QStringList clipboardTypes() const;
    // Serves the desktop over VNC (wayvnc) on a free loopback port and
    // connects `pointer` to it: the server, or nothing, with why in `error`.
    std::unique_ptr<QProcess> connectPointer(RfbPointer& pointer, QString* error);

    TestHome home_;
    CaptureToolRecorder recorder_;
    TestImageViewer viewer_;
    ClipwrenProcess app_;
};
