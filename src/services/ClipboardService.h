#pragma once

#include "models/CapturedImage.h"

class ExternalClipboard;

// Puts captures on the system clipboard, offered as PNG first and TIFF second
// and nothing else (a capture's recognised text goes as plain text). The PNG is the bytes the
// capture tool wrote; the TIFF is only made when a receiver first asks for it. Where a helper
// program must own the clipboard for us (a Wayland session), the PNG alone goes to it.
class ClipboardService {
public:
    // Without `external` the clipboard is Qt's, held in this process.
    explicit ClipboardService(ExternalClipboard* external = nullptr);

    // Clears the clipboard first, so a capture that cannot be offered leaves
    // it empty rather than holding something older. Bytes kept on disk are
    // read back first: the clipboard holds its picture in memory. False when
    // nothing was offered.
    bool copyToClipboard(const CapturedImagePointer& image);
    // Puts `text` on the clipboard as plain text, in place of whatever it
    // held. False when it could not be offered.
    bool copyText(const QString& text);
    // Empties the clipboard if it still holds `image` as we put it there;
    // anything copied since is left alone.
    void withdraw(const CapturedImagePointer& image);
    // Whether the clipboard still holds `image` as we put it there.
    bool holds(const CapturedImagePointer& image) const;

private:
    ExternalClipboard* external_;
};
