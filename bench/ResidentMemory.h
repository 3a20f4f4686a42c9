#pragma once

#include <QtGlobal>

// The process's resident memory, read after the event loop has done its
// pending work and the allocator has handed its free pages back, so two
// readings differ by what is really kept alive in between.
class ResidentMemory {
public:
    static qint64 settledBytes();
    // As the kernel reports it right now.
    static qint64 currentBytes();
    // What the allocator has handed out and not had back, in all its arenas.
    static qint64 allocatedBytes();
};
