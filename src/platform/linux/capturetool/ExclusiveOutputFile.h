#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the finished PNG to a path that must not exist yet. The file is
// created exclusively and never through a symbolic link, so the tool cannot
// overwrite anything; a write that fails removes what it created.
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
};
