#pragma once

#include <QString>

// Points HOME and the XDG directories (and TMPDIR) of this process at fresh
// private folders under `root`, so nothing it runs touches the user's
// settings, Desktop or runtime files.
void isolateHome(const QString& root);
