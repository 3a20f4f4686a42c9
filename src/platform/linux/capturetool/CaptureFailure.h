#pragma once

#include <stdexcept>

// Anything that stops a capture after the command line was accepted: no X
// server, a refused grab, a failed write. The tool reports it on stderr and
// exits with its failure status.
class CaptureFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
