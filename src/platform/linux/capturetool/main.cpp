// clipwren-capture: the program Clipwren runs to take a screenshot. It selects
// (or not, in screen mode), reads the pixels, writes a small thumbnail if asked
// to, encodes a PNG and streams it into a new file as it is compressed, and
// tells the app how it went through its exit status alone.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CaptureCommandLine.h"
#include "CaptureFailure.h"
#include "CaptureThumbnail.h"
#include "ExclusiveOutputFile.h"
#include "GrimGrabber.h"
#include "ParallelPngWriter.h"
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

// The thumbnail is a convenience for the app, which can make its own: when it
// cannot be written, that is said, and the capture goes on. True when written.
bool saveThumbnail(const RgbImage& image, const std::string& path) {
    ExclusiveOutputFile::Result result;
    try {
        const CaptureThumbnail::Size size =
            CaptureThumbnail::fittingSize({image.width, image.height});
        result = ExclusiveOutputFile::write(
            path, CaptureThumbnail::ppm(CaptureThumbnail::shrink(image, size)));
    } catch (const std::bad_alloc&) {
        result = {ExclusiveOutputFile::Outcome::Failed, "not enough memory for the thumbnail"};
    }
    if (result.outcome == ExclusiveOutputFile::Outcome::Written) {
        return true;
    }
    complain(failed, "no thumbnail: " + result.message);
    return false;
}

// Writes the PNG while it is being compressed. The file is created before the
// first byte is ready and removed again on any failure, so it is either whole
// or not there.
int savePng(const RgbImage& image, const std::string& outputPath) {
    ExclusiveOutputFile::Stream file(outputPath);
    switch (file.opened().outcome) {
        case ExclusiveOutputFile::Outcome::Written:
            break;
        case ExclusiveOutputFile::Outcome::AlreadyExists:
            return complain(refused, file.opened().message);
        case ExclusiveOutputFile::Outcome::Failed:
            return complain(failed, file.opened().message);
    }
    // A refused write stops the encoder; finish() then says why.
    ParallelPngWriter().write(image, [&file](const std::uint8_t* data, std::size_t size) {
        return file.append(data, size);
    });
    const ExclusiveOutputFile::Result result = file.finish();
    if (result.outcome == ExclusiveOutputFile::Outcome::Written) {
        return captured;
    }
    return complain(failed, result.message);
}

// The area taken, for the app to take again later. Said when it cannot be
// written; the capture stands all the same.
void saveSelection(const CaptureRect& area, const std::string& path) {
    const std::string line = std::to_string(area.x) + ',' + std::to_string(area.y) + ',' +
                             std::to_string(area.width) + ',' + std::to_string(area.height) + '\n';
    const ExclusiveOutputFile::Result result =
        ExclusiveOutputFile::write(path, std::vector<std::uint8_t>(line.begin(), line.end()));
    if (result.outcome != ExclusiveOutputFile::Outcome::Written) {
        complain(failed, "the area taken was not written: " + result.message);
    }
}

// The area the request names, or else the one the user selects.
std::optional<CaptureRect> areaToTake(const CaptureToolRequest& request) {
    if (request.region) {
        return request.region;
    }
    if (request.backend == CaptureToolBackend::Wlroots) {
        return SlurpSelector::select(request.mode, request.windowBoxes);
    }
    return SlopSelector::select(request.mode);
}

int save(const RgbImage& image, const CaptureToolRequest& request) {
    // The thumbnail first, while the pixels are all there and before the
    // capture the app waits for.
    const bool thumbnailWritten =
        !request.thumbnailPath.empty() && saveThumbnail(image, request.thumbnailPath);
    int status = failed;
    try {
        status = savePng(image, request.outputPath);
    } catch (...) {
        if (thumbnailWritten) {
            ::unlink(request.thumbnailPath.c_str());
        }
        throw;
    }
    // No thumbnail of a capture that is not there.
    if (status != captured && thumbnailWritten) {
        ::unlink(request.thumbnailPath.c_str());
    }
    return status;
}

int captureOnX11(const CaptureToolRequest& request) {
    XcbScreenGrabber grabber;
    const CaptureRect root = grabber.rootRect();
    CaptureRect area = root;
    if (request.mode != CaptureToolMode::Screen) {
        const std::optional<CaptureRect> selected = areaToTake(request);
        if (!selected) {
            return cancelled;
        }
        // Only what lies on the root can be read; nothing of it is nothing selected.
        area = selected->intersected(root);
        if (area.isEmpty()) {
            return cancelled;
        }
    }
    const int status = save(grabber.grab(area), request);
    if (status == captured && !request.selectionPath.empty()) {
        saveSelection(area, request.selectionPath);
    }
    return status;
}

// The area is not clipped here: grim takes what of it lies on the outputs,
// and fails on an area that lies on none.
int captureOnWlroots(const CaptureToolRequest& request) {
    std::optional<CaptureRect> area;
    if (request.mode != CaptureToolMode::Screen) {
        area = areaToTake(request);
        if (!area) {
            return cancelled;
        }
    }
    const int status = save(GrimGrabber::grab(area), request);
    if (status == captured && area && !request.selectionPath.empty()) {
        saveSelection(*area, request.selectionPath);
    }
    return status;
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
