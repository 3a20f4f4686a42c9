#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TestHome;

// A headless sway desktop (scripts/headless-sway) with XWayland, a session
// bus and the desktop portals it starts on demand, shared by the tests of one run. Each test's
// clients (the app, the tools it runs, windows a test opens) join one process group, which
// endClients() ends, so nothing of one test stays on the desktop for the next.
class WaylandDesktop {
public:
    struct ToolResult {
        int exitCode = -1;
        QByteArray output;
        QString text() const { return QString::fromLocal8Bit(output); }
    };

    // scale: the output's scale; the layout is 1600x900 whatever it is.
    explicit WaylandDesktop(double scale = 1);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // Starts the desktop and waits until it is ready; on failure says why.
    bool start(QString* error);
    void stop();
    bool isRunning() const { return script_.state() != QProcess::NotRunning; }

    // The desktop's variables: the sockets of sway, XWayland and the bus, and
    // the session's names, on top of the test process's environment.
    QProcessEnvironment environment() const { return environment_; }
    // The same with HOME and the XDG directories of a test home.
    QProcessEnvironment environment(const TestHome& home) const;
    QString display() const { return environment_.value(QStringLiteral("DISPLAY")); }

    // Runs a short tool (grim, wl-paste, swaymsg, wtype, xdotool, ...) to its end.
    ToolResult run(const QString& program, const QStringList& arguments) const;
    // Starts a long-running client among this test's clients.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& environment);
    // Makes a process join this test's clients when it starts; the first one
    // to start leads them (see clientStarted()).
    void adopt(QProcess& process) const;
    // Says that a process adopted while no client ran has started as `pid`, so
    // later ones join its group.
    void clientStarted(qint64 pid);
    // Ends every client of the test (SIGKILL to the group) and clears the clipboard.
    void endClients();

    // The output's mode in physical pixels and its scale, set through sway's IPC.
    bool setOutput(int physicalWidth, int physicalHeight, double scale) const;
    // The desktop's log (the script's complaints), for failure messages.
    QString log() const;

private:
    double scale_;
    QTemporaryDir runtimeParent_;
    QProcess script_;
    QProcessEnvironment environment_;
    pid_t processGroup_ = 0;
    pid_t clientGroup_ = 0;
};
