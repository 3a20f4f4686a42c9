// clipwren-capture: the program Clipwren runs to take a screenshot. It selects
// (or not, in screen mode), reads the pixels, encodes a PNG and writes it to a
// new file, and tells the app how it went through its exit status alone.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CaptureCommandLine.h"
#include "CaptureFailure.h"
#include "ExclusiveOutputFile.h"
#include "GrimGrabber.h"
#include "PngEncoder.h"
#include "SlopSelector.h"
#include "SlurpSelector.h"
#include "XcbScreenGrabber.h"

#if defined(__SANITIZE_ADDRESS__)
// Slop's window picking keeps the child lists XQueryTree hands it; the process
// ends right after, so a leak check of our own code must not count them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:XQueryTree\n";
}
#endif

namespace {

enum ExitStatus {
    captured = 0,
    cancelled = 1,
    refused = 2,
    failed = 3,
};

// The app shows the last of these lines to the user and reads a full disk
// from the system's own words in it, so the program stays in the C locale.
int complain(int status, const std::string& message) {
    std::fprintf(stderr, "clipwren-capture: %s\n", message.c_str());
    return status;
}

int save(const RgbImage& image, const std::string& outputPath) {
    const std::vector<std::uint8_t> png = PngEncoder().encode(image);
    const ExclusiveOutputFile::Result result = ExclusiveOutputFile::write(outputPath, png);
    switch (result.outcome) {
        case ExclusiveOutputFile::Outcome::Written:
            return captured;
        case ExclusiveOutputFile::Outcome::AlreadyExists:
            return complain(refused, result.message);
        case ExclusiveOutputFile::Outcome::Failed:
            break;
    }
    return complain(failed, result.message);
}

int captureOnX11(const CaptureToolRequest& request) {
    XcbScreenGrabber grabber;
    const CaptureRect root = grabber.rootRect();
    CaptureRect area = root;
    if (request.mode != CaptureToolMode::Screen) {
        const std::optional<CaptureRect> selected = SlopSelector::select(request.mode);
        if (!selected) {
            return cancelled;
        }
        // Only what lies on the root can be read; nothing of it is nothing selected.
        area = selected->intersected(root);
        if (area.isEmpty()) {
            return cancelled;
        }
    }
    return save(grabber.grab(area), request.outputPath);
}

// The area is not clipped here: grim takes what of it lies on the outputs,
// and fails on an area that lies on none.
int captureOnWlroots(const CaptureToolRequest& request) {
    std::optional<CaptureRect> area;
    if (request.mode != CaptureToolMode::Screen) {
        area = SlurpSelector::select(request.mode, request.windowBoxes);
        if (!area) {
            return cancelled;
        }
    }
    return save(GrimGrabber::grab(area), request.outputPath);
}

int capture(const CaptureToolRequest& request) {
    switch (request.backend) {
        case CaptureToolBackend::Wlroots:
            return captureOnWlroots(request);
        case CaptureToolBackend::X11:
            break;
    }
    return captureOnX11(request);
}

}  // namespace

int main(int argc, char** argv) {
    const CaptureToolRequest request =
        CaptureCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (request.action) {
        case CaptureToolRequest::Action::Help:
            std::fputs(CaptureCommandLine::usage().c_str(), stdout);
            return std::fflush(stdout) == 0 ? captured : failed;
        case CaptureToolRequest::Action::UsageError:
            complain(refused, request.error);
            std::fputs("Try 'clipwren-capture --help' for more information.\n", stderr);
            return refused;
        case CaptureToolRequest::Action::Capture:
            break;
    }

    // Refuse at once, before the user spends a selection on it; the write
    // itself checks again, exclusively.
    if (ExclusiveOutputFile::taken(request.outputPath)) {
        return complain(refused, request.outputPath + " already exists; not replacing it");
    }
    // A file size limit should fail the write (and remove the file), not kill
    // the process with the file half written.
    signal(SIGXFSZ, SIG_IGN);

    try {
        return capture(request);
    } catch (const CaptureFailure& failure) {
        return complain(failed, failure.what());
    } catch (const std::bad_alloc&) {
        return complain(failed, "not enough memory for the capture");
    } catch (const std::exception& error) {
        return complain(failed, error.what());
    }
}
