/*
 * Creates a file that must be new, fills it, and keeps it only if every step succeeds. Stream
 * first blocks the termination signals, then opens the path; appends go through writeAll, and the
 * first error number is kept in error_ until finish() closes the file and decides its fate. A
 * descriptor of -1 means there is nothing left to close or remove. The signals stay blocked until
 * the Stream is destroyed, and write() runs the whole sequence for bytes already in memory.
 */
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
        // A short write is not an error: if 60 of 100 bytes go out, the loop comes back for the
        // other 40.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool ExclusiveOutputFile::taken(const std::string& path) {
    // Any lstat failure, not just a missing entry, counts as not taken; the exclusive open still
    // has the final say.
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// While the file exists but is not complete, a request to terminate must not
// leave it behind: such signals wait until the file is either whole or gone.
class ExclusiveOutputFile::Stream::TerminationDeferred {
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
            // A signal the caller had already blocked does not count, because restoring the old
            // mask would not deliver it.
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

ExclusiveOutputFile::Stream::Stream(const std::string& path)
    : path_(path), deferred_(std::make_unique<TerminationDeferred>()) {
    // O_EXCL refuses any existing entry, a symbolic link included (even one
    // that points nowhere); O_NOFOLLOW says the same once more.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        const int error = errno;
        if (error == EEXIST || error == ELOOP) {
            opened_ = {Outcome::AlreadyExists, path + " already exists; not replacing it"};
        } else {
            opened_ = {Outcome::Failed, systemError("cannot create " + path, error)};
        }
        return;
    }
    opened_ = {Outcome::Written, {}};
}

ExclusiveOutputFile::Stream::~Stream() {
    // This runs before the members are destroyed, so the file is removed before deferred_ lets a
    // waiting signal through.
    discard();
}

void ExclusiveOutputFile::Stream::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
    }
}

bool ExclusiveOutputFile::Stream::append(const std::uint8_t* data, std::size_t size) {
    // After a failure the file may have a gap, so nothing more is added and error_ keeps the first
    // cause.
    if (fd_ < 0 || error_ != 0) {
        return false;
    }
    return writeAll(fd_, data, size, error_);
}

ExclusiveOutputFile::Result ExclusiveOutputFile::Stream::finish() {
    if (fd_ < 0) {
        return opened_.outcome == Outcome::Written
                   ? Result{Outcome::Failed, "cannot write " + path_ + ": already closed"}
                   : opened_;
    }
    const int fd = fd_;
    // Cleared first, so that the destructor's discard() cannot delete a finished file.
    fd_ = -1;
    int error = error_;
    // close() can be the first to report a full disk (network file systems).
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path_.c_str());
        return {Outcome::Failed, systemError("cannot write " + path_, error)};
    }
    if (deferred_->requested()) {
        ::unlink(path_.c_str());
        return {Outcome::Failed, "terminated while writing " + path_};
    }
    return {Outcome::Written, {}};
}

ExclusiveOutputFile::Result ExclusiveOutputFile::write(const std::string& path,
                                                       const std::vector<std::uint8_t>& bytes) {
    Stream file(path);
    if (file.opened().outcome != Outcome::Written) {
        return file.opened();
    }
    // The result can be ignored, since finish() reports the error that append() stored.
    file.append(bytes.data(), bytes.size());
    return file.finish();
}
