// platform/windows/windows.hpp - what the Windows backend's files share: the Win32 headers and
// the console session, paths in UTF-16, and the writer of standard error.
#pragma once

// Only the parts of the Win32 headers the backend calls, and no min/max macros.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The headers name CreateFileW CreateFile; the seam has a CreateFile of its own.
#undef CreateFile

#include <cstdint>

namespace windows {

// The console's input handle.
HANDLE ConsoleInput();
// The program's own screen buffer, once the screen is taken over.
HANDLE ScreenBuffer();
// Gives the reader's console back as it was: the screen buffer it showed, the input mode and
// the cursor. Safe to call more than once and from the console's control handler's thread.
void RestoreConsole();

// A path of the seam (UTF-8; a name that is no UTF-8 taken as code page 437) as UTF-16 in out,
// which holds capacity characters; false when it does not fit.
bool WidePath(const char* path, wchar_t* out, int capacity);
constexpr int kWidePathCapacity = 1024;

// Writes UTF-8 text to a handle: through the console as UTF-16 when the handle is one, else as
// the bytes themselves. Returns 0 or the error's number.
uint32_t WriteUtf8(HANDLE handle, const uint8_t* bytes, uint32_t count);

}  // namespace windows
