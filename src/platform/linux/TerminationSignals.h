#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into an orderly quit through the event loop,
// so destructors run and temporary files are removed. The signal handler only
// writes to a socket pair; the rest happens on the main thread. A second signal
// while quitting takes the default action, so a stuck quit can still be ended.
// A signal that was ignored when it was made (nohup) stays ignored.
// At most one instance may exist at a time; it restores the previous handlers.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Called on the main thread with the signal number; by default the
    // application's event loop is told to exit.
    using Action = std::function<void(int signalNumber)>;

    explicit TerminationSignals(Action action = {}, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (false when the socket pair could not be made).
    bool isActive() const { return notifier_ != nullptr; }

private:
    void readSignal();

    Action action_;
    QSocketNotifier* notifier_ = nullptr;
};
