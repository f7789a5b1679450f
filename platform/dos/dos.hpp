// platform/dos/dos.hpp - what the DOS backend's files share among themselves.
#pragma once

#include <cstdint>

namespace dos {

// Shows the cells and the cursor as the core left them (video.cpp).
void ShowScreen();
// Gives the screen back at the end, when the program took it over: the cells shown and the
// cursor in its shape from the start (video.cpp).
void RestoreScreen();
// The program has taken the screen over (video.cpp).
bool ScreenStarted();
// The text screen's segment: B800 for colour, B000 for monochrome (video.cpp).
uint16_t VideoSegment();

// Lets a multitasking host (Windows, OS/2, an emulator) run something else while the program
// polls; plain DOS ignores the call (clock.cpp).
void GiveUpTimeSlice();

// Writes bytes to a DOS handle, ignoring errors (system.cpp).
void WriteHandle(uint16_t handle, const void* bytes, uint16_t count);

}  // namespace dos
