// viewer/print.hpp - print screen, print all and print to disk.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace viewer {

void PrintScreen(int16_t first, int16_t last);
void PrintAll();
void PrintToDisk();
bool HasWildCards(platform::TextView name);
bool CheckFileName(platform::TextView name);

}  // namespace viewer
