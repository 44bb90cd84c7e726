#pragma once
// The console host's drawing: the one database its document works on, and
// opening and saving it as DXF. The host calls these for its command-line
// arguments; the OPEN and SAVE commands call them for the user.
#include <string>

#include "dbmain.h"

namespace kvdrawing {

// Replaces the working drawing with a new, empty one (no file name). The
// first use of the working database makes one; a host session that wants a
// fresh drawing calls this.
ACAD_API void NewDrawing();
// Reads a DXF file into the working drawing. On failure the drawing stays
// as it was and error holds one line naming the file and what is wrong.
ACAD_API bool OpenDrawing(const std::wstring& path, std::wstring& error);
// Saves the working drawing as DXF, atomically; an empty path saves to the
// file the drawing was opened from or last saved to.
ACAD_API bool SaveDrawing(const std::wstring& path, std::wstring& error);
// The file the drawing came from or was last saved to; empty for a new one.
ACAD_API std::wstring DrawingPath();

} // namespace kvdrawing
