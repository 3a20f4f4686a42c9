/*
 * Copies an area of the X root window into a packed RGB image. The constructor connects, finds the
 * screen and builds a converter from the root's pixel format; each grab then relies on that
 * connection, screen and converter. A grab first lets the server write into shared memory and, if
 * that does not work out, requests the pixels over the connection in bands. Both ways end in the
 * same converter, which writes straight into the image.
 */
#include "XcbScreenGrabber.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "CaptureFailure.h"
#include "RowHalves.h"

namespace {

// The plane mask of an image request; with every bit set, no bit of a pixel is left out.
constexpr std::uint32_t allPlanes = ~std::uint32_t{0};
// Keeps each GetImage reply, and the memory it needs, modest.
constexpr std::size_t bandBytesLimit = std::size_t{16} << 20;

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Joins two parts of the server's description: bits per pixel and row padding come from the pixmap
// format with the root's depth, the colour masks from the root's visual.
ZPixmapFormat rootFormat(xcb_connection_t* connection, const xcb_screen_t* screen) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    ZPixmapFormat format;
    format.mostSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;

    bool foundPixmapFormat = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth) {
            format.bitsPerPixel = it.data->bits_per_pixel;
            format.scanlinePad = it.data->scanline_pad;
            foundPixmapFormat = true;
        }
    }
    bool foundVisual = false;
    // The break below leaves only the inner loop; the flag in this condition ends the outer one.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !foundVisual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                format.redMask = visuals.data->red_mask;
                format.greenMask = visuals.data->green_mask;
                format.blueMask = visuals.data->blue_mask;
                foundVisual = true;
                break;
            }
        }
    }
    if (!foundPixmapFormat || !foundVisual) {
        throw CaptureFailure("the X server does not describe the root window's pixel format");
    }
    return format;
}

}  // namespace

XcbScreenGrabber::XcbScreenGrabber() {
    int screenNumber = 0;
    // A null name makes xcb read DISPLAY, which also sets the screen number.
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for,
    // and the object still needs xcb_disconnect.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        const char* display = std::getenv("DISPLAY");
        throw CaptureFailure(std::string("cannot open the X display ") +
                             (display && *display ? display : "(DISPLAY is not set)"));
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        throw CaptureFailure("the X display has no screen " + std::to_string(screenNumber));
    }
    screen_ = screens.data;
    converter_.emplace(rootFormat(connection_, screen_));
}

XcbScreenGrabber::~XcbScreenGrabber() {
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

CaptureRect XcbScreenGrabber::rootRect() const {
    return {0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
}

RgbImage XcbScreenGrabber::grab(const CaptureRect& area) {
    // An area that clipping to the root would shrink sticks out of it: on a 1920 pixel wide root,
    // x 1900 with width 40 keeps only 20. Passing this test also means that width and height fit
    // the 16-bit fields of the requests.
    if (area.isEmpty() || area.intersected(rootRect()).width != area.width ||
        area.intersected(rootRect()).height != area.height) {
        throw CaptureFailure("the area to capture is not on the screen");
    }
    RgbImage image;
    image.width = area.width;
    image.height = area.height;
    image.pixels.resize(image.rowBytes() * area.height);
    // False means no image was produced this way; the bands then fill every row from the top.
    if (!grabThroughSharedMemory(area, image)) {
        grabInBands(area, image);
    }
    return image;
}

bool XcbScreenGrabber::sharedMemoryUsable() {
    // Presence is checked before any SHM request, because xcb shuts down the connection when a
    // request needs an extension the server lacks.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (!extension || !extension->present) {
        return false;
    }
    // Version 1.2 can take a segment as a file descriptor: a memfd, which
    // disappears with the last user, so no System V segment can leak.
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= 2));
}

// Maps a memfd here, hands its descriptor to the server, has the server write the pixels into it
// and converts them from the mapping. Returns false where the bands may still succeed, and throws
// when the connection is gone.
bool XcbScreenGrabber::grabThroughSharedMemory(const CaptureRect& area, RgbImage& image) {
    if (!sharedMemoryUsable()) {
        return false;
    }
    const std::size_t size = converter_->serverRowBytes(area.width) * area.height;
    const int fd = memfd_create("clipwren-capture", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A new memfd is empty; without a length, touching the mapping would raise SIGBUS.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    // xcb sends the descriptor to the server and closes our copy.
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    // The checked request waits for the server's verdict, so the segment is known to be attached
    // before an image is requested into it.
    xcb_generic_error_t* attachError =
        xcb_request_check(connection_, xcb_shm_attach_fd_checked(connection_, segment, fd, 0));
    if (attachError) {
        // A server on another machine, or one that refuses the segment.
        std::free(attachError);
        // Only the mapping is released here: xcb already owns the descriptor, and closing it again
        // could hit an unrelated file.
        munmap(memory, size);
        return false;
    }

    xcb_generic_error_t* error = nullptr;
    // The reply carries only depth, visual and size; the pixels go into the segment from offset 0.
    // Waiting for it is what tells that the server has finished writing.
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, screen_->root, static_cast<std::int16_t>(area.x),
                          static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), allPlanes,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &error));
    // Ends the server's use of the segment, while our mapping stays readable until munmap. The
    // flush sends the request now, as no later request may follow to push it out.
    xcb_shm_detach(connection_, segment);
    xcb_flush(connection_);
    std::free(error);
    // The converter was built for the root's depth, and it will read `size` bytes, so a reply that
    // differs in depth or falls short is not converted.
    const bool complete = reply && reply->depth == screen_->root_depth && reply->size >= size;
    if (complete) {
        const auto* source = static_cast<const std::uint8_t*>(memory);
        const std::size_t sourceStride = converter_->serverRowBytes(area.width);
        // The halves read and write separate rows. Both are done when run returns, so the mapping
        // can be released after it.
        RowHalves::run(area.height, [&](int firstRow, int endRow) {
            converter_->convert(source + sourceStride * firstRow, area.width, endRow - firstRow,
                                image.pixels.data() + image.rowBytes() * firstRow);
        });
    }
    munmap(memory, size);
    if (!complete && xcb_connection_has_error(connection_)) {
        throw CaptureFailure("the X server closed the connection during the capture");
    }
    return complete;
}

void XcbScreenGrabber::grabInBands(const CaptureRect& area, RgbImage& image) {
    const std::size_t serverRowBytes = converter_->serverRowBytes(area.width);
    // At least one row, even if a single row exceeds the limit. With server rows of 7680 bytes, 16
    // MiB holds 2184 rows, so 4320 rows take two bands.
    const int bandRows =
        static_cast<int>(std::max<std::size_t>(1, bandBytesLimit / serverRowBytes));
    for (int top = 0; top < area.height; top += bandRows) {
        // The last band may be shorter: 4320 rows in bands of 2184 leave 2136.
        const int rows = std::min(bandRows, area.height - top);
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                                              static_cast<std::int16_t>(area.x),
                                              static_cast<std::int16_t>(area.y + top),
                                              static_cast<std::uint16_t>(area.width),
                                              static_cast<std::uint16_t>(rows), allPlanes),
                                &error));
        // The code is copied out before the error is freed, for use in the message below. It stays
        // 0 when there is no error object, as after a lost connection.
        const int errorCode = error ? error->error_code : 0;
        std::free(error);
        if (!reply) {
            if (xcb_connection_has_error(connection_)) {
                throw CaptureFailure("the X server closed the connection during the capture");
            }
            throw CaptureFailure("the X server refused to read the screen (error " +
                                 std::to_string(errorCode) + ")");
        }
        const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
        // Checked before converting, which reads `rows` full server rows from the reply.
        if (reply->depth != screen_->root_depth || length < serverRowBytes * rows) {
            throw CaptureFailure("the X server sent an incomplete image");
        }
        // `top` counts from the start of the area, so it is the row in the image; only the request
        // adds area.y.
        converter_->convert(xcb_get_image_data(reply.get()), area.width, rows,
                            image.pixels.data() + image.rowBytes() * top);
    }
}
