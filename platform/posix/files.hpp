// platform/posix/files.hpp - hooks of the POSIX file services for the headless backend's faults.
#pragma once

namespace platform::posix {

// Called before every ReadBlock; a non-zero result is returned as that read's error.
using ReadFaultHook = int (*)();
void SetReadFaultHook(ReadFaultHook hook);
// Called before every WriteBytes; a non-zero result is returned as that write's error.
using WriteFaultHook = int (*)();
void SetWriteFaultHook(WriteFaultHook hook);

}  // namespace platform::posix
