#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TestHome;
class VirtualDesktop;

// Where a ClipwrenProcess runs: the environment of its desktop, and how a
// process joins the desktop's clients (its process group).
struct ClipwrenHost {
    std::function<QProcessEnvironment()> environment;
    std::function<void(QProcess&)> adopt;
};

// A real clipwren binary running on a virtual desktop with a test home:
// started on the xcb platform with the desktop's display and session bus, its
// output kept in a log, and ended (SIGTERM, then SIGKILL) when the test is done.
class ClipwrenProcess {
public:
    // binary: the program to run, first and for every later launch.
    ClipwrenProcess(const VirtualDesktop& desktop, const TestHome& home, QString binary);
    ClipwrenProcess(ClipwrenHost host, const TestHome& home, QString binary);
    ~ClipwrenProcess();
    ClipwrenProcess(const ClipwrenProcess&) = delete;
    ClipwrenProcess& operator=(const ClipwrenProcess&) = delete;

    // Runs in the first instance's process just before it becomes the binary (a
    // lower descriptor limit, an ignored signal); set before start().
    void setChildSetup(std::function<void()> setup) { childSetup_ = std::move(setup); }
    // Starts the first instance and waits until it accepts reopen requests.
    // May be called again once the process has ended: the log goes on.
    bool start(QString* error);
    bool isRunning();
    qint64 processId() const { return process_.processId(); }
    // Launches the binary once more, as a user would, with these arguments; its
    // exit code, or none if it does not end.
    std::optional<int> launchAgain(const QStringList& arguments = {});
    // Sends SIGTERM and waits for the process to end; true when it ended by itself.
    bool terminate();
    // Ends the process at once (SIGKILL), as a crash or a power cut would.
    void kill();
    std::optional<int> exitCode() const;
    QString log() const;
    // "running", "exited with code N" or "crashed", for failure messages.
    QString describeState();

private:
    QProcessEnvironment environment() const;
    // True once a Unix socket exists in the runtime directory (the reopen channel).
    bool isListening() const;

    ClipwrenHost host_;
    const TestHome& home_;
    QString binary_;
    QProcess process_;
    QString logPath_;
    std::function<void()> childSetup_;
};
