#pragma once

#include <ostream>

#include "app/LaunchRequest.h"

// Readable failure messages for launch requests: their message form.
inline void PrintTo(const LaunchRequest& request, std::ostream* out) {
    *out << '"' << request.toMessage().toStdString() << '"';
}
