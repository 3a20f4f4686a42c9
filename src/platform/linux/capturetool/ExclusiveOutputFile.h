#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Writes a file to a path that must not exist yet. The file is created
// exclusively and never through a symbolic link, so the tool cannot overwrite
// anything; a write that fails removes what it created. Until the file is
// whole, a request to terminate waits, so no partial file is ever left.
class ExclusiveOutputFile {
public:
    enum class Outcome { Written, AlreadyExists, Failed };

    struct Result {
        Outcome outcome = Outcome::Failed;
        // Why it failed, for stderr; empty when written.
        std::string message;
    };

    // True when something (a file, a directory, a link, even a dangling one)
    // already has this name: lets the tool refuse before asking for a selection.
    static bool taken(const std::string& path);

    static Result write(const std::string& path, const std::vector<std::uint8_t>& bytes);

    // A file written in parts, as they are ready: created exclusively on
    // construction, appended to from any thread (one at a time), and kept
    // only when finish() says it is Written. Any failure, or destruction
    // before finish(), removes it.
    class Stream {
    public:
        explicit Stream(const std::string& path);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // Written when the file was created and takes appends; otherwise why not.
        const Result& opened() const { return opened_; }
        // False once anything could not be written; later appends do nothing.
        bool append(const std::uint8_t* data, std::size_t size);
        // Closes the file: Written, or Failed with the file gone.
        Result finish();

    private:
        class TerminationDeferred;

        void discard();

        std::string path_;
        std::unique_ptr<TerminationDeferred> deferred_;
        Result opened_;
        int fd_ = -1;
        int error_ = 0;
    };
};
