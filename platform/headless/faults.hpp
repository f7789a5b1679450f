// platform/headless/faults.hpp - the headless backend's faults on demand in the POSIX files.
//
// The headless backend fails the nth read or write for tests (FailReadAt, FailWriteAt); the
// reads and writes themselves are the POSIX file services it shares with the Linux backend
// (platform/posix/files.cpp), which call these hooks and define them. No other backend has them.
#pragma once

namespace platform::posix {

// Called before every ReadBlock; a non-zero result is returned as that read's error.
using ReadFaultHook = int (*)();
void SetReadFaultHook(ReadFaultHook hook);
// Called before every WriteBytes; a non-zero result is returned as that write's error.
using WriteFaultHook = int (*)();
void SetWriteFaultHook(WriteFaultHook hook);

}  // namespace platform::posix
