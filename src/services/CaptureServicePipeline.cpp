// What happens to a captured picture.
#include "services/CaptureService.h"

void CaptureService::handleCapturedImage(const CapturedImagePointer& image) {
    // The outputs (clipboard, file, recent list, preview) come with the output
    // services; until then a capture only ends the session.
    Q_UNUSED(image);
    setState(CaptureState::idle());
}
