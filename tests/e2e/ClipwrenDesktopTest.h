#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "CaptureToolRecorder.h"
#include "ClipwrenProcess.h"
#include "DesktopDriver.h"
#include "TestHome.h"
#include "TestImageViewer.h"
#include "VirtualDesktop.h"

// Each test gets its own home, its own virtual desktop with an ordinary
// window that has the focus (the app the user works in), and a running
// Clipwren that has completed onboarding. Everything is torn down afterwards.
class ClipwrenDesktopTest : public ::testing::Test {
protected:
    static constexpr int screenWidth = 1920;
    static constexpr QSize toolbarSize{440, 70};
    static constexpr int toolbarTopMargin = 18;

    enum class ToolbarButton { area = 0, window = 1, screen = 2 };

    ClipwrenDesktopTest();
    // A desktop with these monitors, and an app started with these settings
    // (key, stored text) on top of a finished onboarding.
    explicit ClipwrenDesktopTest(VirtualDesktop::Monitors monitors,
                                 QList<std::pair<QString, QString>> settings = {});
    void SetUp() override;
    // Whether the home starts as after a finished onboarding; a test of the
    // first launch answers no.
    virtual bool startsWithOnboardingCompleted() const { return true; }
    void TearDown() override;

    // Launches the binary again and waits for the running instance's toolbar.
    std::optional<DesktopDriver::WindowId> openToolbar();
    std::optional<DesktopDriver::WindowId> visibleToolbar() const;
    // The centre of a mode button of the toolbar at that place on the screen.
    static QPoint buttonCentre(QRect toolbar, ToolbarButton button);
    void clickToolbarButton(DesktopDriver::WindowId toolbar, ToolbarButton button);

    // The first run of the capture tool once it has started / once it has ended.
    std::optional<CaptureToolRecorder::Run> waitForToolStart() const;
    std::optional<CaptureToolRecorder::Run> waitForToolEnd() const;
    // Capture files lying in the app's private directory.
    QStringList captureFilesLeft() const;
    static bool isProcessAlive(pid_t pid);

    QList<std::pair<QString, QString>> settings_;
    TestHome home_;
    CaptureToolRecorder recorder_;
    TestImageViewer viewer_;
    VirtualDesktop desktop_;
    DesktopDriver driver_;
    ClipwrenProcess app_;
    std::unique_ptr<QProcess> targetProcess_;
    DesktopDriver::WindowId target_ = 0;
    QRect targetGeometry_;
};
