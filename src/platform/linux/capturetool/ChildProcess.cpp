#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "CaptureFailure.h"

extern char** environ;

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// grim writes a screen in one go; a larger pipe takes it in fewer reads.
constexpr int pipeCapacity = 1 << 20;
constexpr std::size_t readChunk = 1 << 20;
constexpr std::size_t writeChunk = 64 * 1024;

volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t terminationRequested = 0;

void passTerminationOn(int signal) {
    terminationRequested = signal;
    const pid_t child = runningChild;
    if (child > 0) {
        ::kill(child, SIGTERM);
    }
}

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// Both ends close on exec: the child gets only the copies placed on its
// standard input and output. Our end does not block, so one poll() loop can
// feed the child and read from it at once.
struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Pipe makePipe(const std::string& program, bool parentReads) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw CaptureFailure(systemError("cannot run " + program, errno));
    }
    Pipe pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
    const int ours = parentReads ? fds[0] : fds[1];
    ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
    return pipe;
}

// Our signal handling while a child runs: the termination signals are passed
// on to it (see the header), blocked around the spawn so that none arrives
// before the handler knows whom to pass it on to; SIGPIPE is ignored; SIGCHLD
// has its default action, so the child stays ours to reap.
class ChildSignals {
public:
    ChildSignals() {
        sigemptyset(&termination_);
        for (int signal : terminationSignals) {
            sigaddset(&termination_, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &termination_, &previousMask_);
        terminationRequested = 0;

        struct sigaction forward = {};
        forward.sa_handler = passTerminationOn;
        sigemptyset(&forward.sa_mask);
        for (std::size_t i = 0; i < std::size(terminationSignals); ++i) {
            ::sigaction(terminationSignals[i], &forward, &previousActions_[i]);
        }
        // A child that stops reading must not end us with SIGPIPE; the write
        // fails instead.
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_IGN;
        sigemptyset(&defaults.sa_mask);
        ::sigaction(SIGPIPE, &defaults, &previousPipeAction_);
        defaults.sa_handler = SIG_DFL;
        ::sigaction(SIGCHLD, &defaults, &previousChildAction_);
    }

    ~ChildSignals() {
        ::pthread_sigmask(SIG_BLOCK, &termination_, nullptr);
        runningChild = 0;
        for (std::size_t i = 0; i < std::size(terminationSignals); ++i) {
            ::sigaction(terminationSignals[i], &previousActions_[i], nullptr);
        }
        ::sigaction(SIGPIPE, &previousPipeAction_, nullptr);
        ::sigaction(SIGCHLD, &previousChildAction_, nullptr);
        // Pending until the mask is restored, then handled as it would have
        // been without us.
        if (terminationRequested != 0) {
            ::raise(terminationRequested);
        }
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    const sigset_t& previousMask() const { return previousMask_; }

    void watch(pid_t child) {
        runningChild = child;
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

    // Before the child is reaped: its id may be given to another process then.
    void unwatch() {
        ::pthread_sigmask(SIG_BLOCK, &termination_, nullptr);
        runningChild = 0;
    }

private:
    sigset_t termination_;
    sigset_t previousMask_;
    struct sigaction previousActions_[std::size(terminationSignals)];
    struct sigaction previousPipeAction_;
    struct sigaction previousChildAction_;
};

// posix_spawn's settings for one child, released however run() leaves.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The started child: killed and reaped if run() leaves early.
class StartedChild {
public:
    StartedChild(pid_t pid, ChildSignals& signals) : pid_(pid), signals_(signals) {
        signals_.watch(pid_);
    }
    ~StartedChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;

    // Waits for the child's end; its wait status.
    int reap() {
        siginfo_t info;
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        signals_.unwatch();
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_;
    ChildSignals& signals_;
};

// Feeds `input` to the child and collects its output until it closes its
// standard output, or until it wrote too much (then it is killed).
void exchange(FileDescriptor& toChild, const std::string& input, FileDescriptor& fromChild,
              const ChildProcess::Command& command, pid_t child, ChildProcess::Result& result) {
    const std::string& program = command.arguments.front();
    std::size_t written = 0;
    while (fromChild.isOpen() || toChild.isOpen()) {
        pollfd watched[2];
        nfds_t count = 0;
        if (fromChild.isOpen()) {
            watched[count++] = {fromChild.get(), POLLIN, 0};
        }
        if (toChild.isOpen()) {
            watched[count++] = {toChild.get(), POLLOUT, 0};
        }
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CaptureFailure(systemError("cannot talk to " + program, errno));
        }
        bool readable = false;
        bool writable = false;
        for (nfds_t i = 0; i < count; ++i) {
            if (watched[i].revents != 0) {
                (watched[i].fd == fromChild.get() ? readable : writable) = true;
            }
        }

        if (writable) {
            const std::size_t size = std::min(writeChunk, input.size() - written);
            const ssize_t done = ::write(toChild.get(), input.data() + written, size);
            if (done >= 0) {
                written += static_cast<std::size_t>(done);
            } else if (errno != EAGAIN && errno != EINTR) {
                // It stopped reading (EPIPE): what it read is all it wants.
                toChild.close();
            }
            if (written == input.size()) {
                toChild.close();
            }
        }

        if (readable) {
            ByteBuffer& output = result.output;
            const std::size_t had = output.size();
            const std::size_t room = command.outputLimit + 1 - had;
            output.resize(had + std::min(readChunk, room));
            const ssize_t done = ::read(fromChild.get(), output.data() + had, output.size() - had);
            output.resize(had + static_cast<std::size_t>(std::max<ssize_t>(done, 0)));
            if (done < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    continue;
                }
                throw CaptureFailure(systemError("cannot read from " + program, errno));
            }
            if (done == 0) {
                fromChild.close();
            } else if (output.size() > command.outputLimit) {
                result.outputTooLong = true;
                ::kill(child, SIGKILL);
                fromChild.close();
                toChild.close();
            }
        }
    }
}

}  // namespace

ChildProcess::Result ChildProcess::run(const Command& command) {
    const std::string& program = command.arguments.at(0);
    const bool feedsInput = !command.input.empty();
    Pipe output = makePipe(program, true);
    Pipe input;
    if (feedsInput) {
        input = makePipe(program, false);
    }
    ::fcntl(output.write.get(), F_SETPIPE_SZ, pipeCapacity);

    SpawnSettings settings;
    if (feedsInput) {
        posix_spawn_file_actions_adddup2(&settings.actions, input.read.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&settings.actions, output.write.get(), STDOUT_FILENO);

    ChildSignals signals;
    // What we ignore (SIGPIPE, and SIGXFSZ in the tool) or block now, the
    // child must not inherit.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setsigmask(&settings.attributes, &signals.previousMask());
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), &settings.actions, &settings.attributes,
                                     argv.data(), environ);
    if (error != 0) {
        if (error == ENOENT) {
            throw CaptureFailure(program + " is not installed (Debian package " + command.package +
                                 ")");
        }
        throw CaptureFailure(systemError("cannot run " + program, error));
    }
    // Only the child holds these ends now: its exit closes them.
    output.write.close();
    input.read.close();

    Result result;
    StartedChild child(pid, signals);
    exchange(input.write, command.input, output.read, command, pid, result);
    const int status = child.reap();
    if (WIFSIGNALED(status)) {
        result.killedBy = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

std::string ChildProcess::failure(const std::string& program, const Result& result) {
    if (result.outputTooLong) {
        return program + " wrote more than expected";
    }
    if (result.killedBy != 0) {
        return program + " was killed by signal " + std::to_string(result.killedBy);
    }
    return program + " failed (exit status " + std::to_string(result.exitStatus) + ")";
}
