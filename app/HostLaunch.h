// A host that starts the tool with a verb and its window handle waits for the
// window to close, then reads what became of the run (Transformado in
// Merivane.ini). Whether a host started the tool, and that status, are the
// window's alone: the runs only say how they ended.
#pragma once

#include <cstdint>

namespace lantrevo {

enum class Launch { Standalone, ByHost };

// The values the host reads. A run that fails leaves the last one.
enum class HostStatus : std::int32_t {
    ExportFoundNoDocument = -1,
    NothingDone = 0,  // nothing ran, or an import found no document
    Completed = 1,
};

}  // namespace lantrevo
