#include "ExclusiveOutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// While the file exists but is not complete, a request to terminate must not
// leave it behind: such signals wait until the file is either whole or gone.
class TerminationDeferred {
public:
    TerminationDeferred() {
        sigemptyset(&deferred_);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            sigaddset(&deferred_, signal);
        }
        sigprocmask(SIG_BLOCK, &deferred_, &previous_);
    }
    ~TerminationDeferred() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

    bool requested() const {
        sigset_t pending;
        sigpending(&pending);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            if (sigismember(&pending, signal) == 1 && sigismember(&previous_, signal) != 1) {
                return true;
            }
        }
        return false;
    }

private:
    sigset_t deferred_;
    sigset_t previous_;
};

}  // namespace

bool ExclusiveOutputFile::taken(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

ExclusiveOutputFile::Result ExclusiveOutputFile::write(const std::string& path,
                                                       const std::vector<std::uint8_t>& bytes) {
    const TerminationDeferred deferred;
    // O_EXCL refuses any existing entry, a symbolic link included (even one
    // that points nowhere); O_NOFOLLOW says the same once more.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST || error == ELOOP) {
            return {Outcome::AlreadyExists, path + " already exists; not replacing it"};
        }
        return {Outcome::Failed, systemError("cannot create " + path, error)};
    }

    int error = 0;
    const bool written = writeAll(fd, bytes.data(), bytes.size(), error);
    // close() can be the first to report a full disk (network file systems).
    if (::close(fd) != 0 && written) {
        error = errno;
    }
    if (!written || error != 0) {
        ::unlink(path.c_str());
        return {Outcome::Failed, systemError("cannot write " + path, error)};
    }
    if (deferred.requested()) {
        ::unlink(path.c_str());
        return {Outcome::Failed, "terminated while writing " + path};
    }
    return {Outcome::Written, {}};
}
