#pragma once

#include <sys/types.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class TestHome;

// One private X desktop for one test: scripts/virtual-desktop (Xvfb 1920x1080,
// or two monitors on the dummy Xorg driver; a session bus, openbox, trayer) run
// in its own process group. Every process a test starts on it joins that group,
// so tearing the desktop down also ends whatever was left behind.
class VirtualDesktop {
public:
    // One 1920x1080 screen, or DUMMY0 1920x1080 at 0,0 beside DUMMY1 1280x1024 at 1920,0.
    enum class Monitors { one, two };

    struct ToolResult {
        int exitCode = -1;
        QString output;
    };

    // screenSize applies to Monitors::one only.
    explicit VirtualDesktop(const TestHome& home, Monitors monitors = Monitors::one,
                            QSize screenSize = QSize(1920, 1080));
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Starts the desktop and waits until it is ready; on failure says why.
    bool start(QString* error);
    void stop();

    // The test home's variables plus DISPLAY, XAUTHORITY and the session bus.
    QProcessEnvironment environment() const { return environment_; }
    QString display() const { return environment_.value(QStringLiteral("DISPLAY")); }

    // Runs a short X tool (xprop, xdotool, ...) to completion on this desktop.
    ToolResult run(const QString& program, const QStringList& arguments) const;
    // Starts a long-running client in the desktop's process group.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment) const;
    // Makes a process join the desktop's process group when it starts.
    void adopt(QProcess& process) const;

private:
    const TestHome& home_;
    Monitors monitors_;
    QSize screenSize_;
    QProcess script_;
    QProcessEnvironment environment_;
    pid_t processGroup_ = 0;
};
