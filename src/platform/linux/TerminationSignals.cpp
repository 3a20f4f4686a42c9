#include "platform/linux/TerminationSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array<int, 3> handledSignals{SIGINT, SIGTERM, SIGHUP};

// The write end is used from the signal handler, which may only touch plain data.
volatile sig_atomic_t signalWriteFd = -1;
int signalReadFd = -1;
std::array<struct sigaction, handledSignals.size()> previousActions{};
// A signal that was ignored when we started (nohup, a background job of a
// script) was meant not to reach us: it keeps being ignored and is not ours.
std::array<bool, handledSignals.size()> installed{};

void restoreDefaultActions() {
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (!installed[i]) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(handledSignals[i], &action, nullptr);
    }
}

void onSignal(int number) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (signalWriteFd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(signalWriteFd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(Action action, QObject* parent)
    : QObject(parent), action_(std::move(action)) {
    if (!action_) {
        action_ = [](int) { QCoreApplication::exit(0); };
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        return;
    }
    signalReadFd = fds[0];
    signalWriteFd = fds[1];
    notifier_ = new QSocketNotifier(signalReadFd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        installed[i] = false;
        if (::sigaction(handledSignals[i], nullptr, &previousActions[i]) != 0 ||
            previousActions[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(handledSignals[i], &handler, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (installed[i]) {
            ::sigaction(handledSignals[i], &previousActions[i], nullptr);
            installed[i] = false;
        }
    }
    delete notifier_;
    const int writeFd = signalWriteFd;
    signalWriteFd = -1;
    ::close(writeFd);
    ::close(signalReadFd);
    signalReadFd = -1;
}

void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    while (::read(signalReadFd, &byte, 1) == 1) {
        // From now on the signals kill as usual: the quit is under way.
        restoreDefaultActions();
        action_(byte);
    }
}
