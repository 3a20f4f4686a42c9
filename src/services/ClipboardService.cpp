#include "services/ClipboardService.h"

void ClipboardService::copyToClipboard(const CapturedImagePointer& image) {
    Q_UNUSED(image);
}
