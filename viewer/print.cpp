// viewer/print.cpp - placeholder until printing lands.
#include "viewer/print.hpp"

namespace viewer {

void PrintScreen(int16_t, int16_t) {}
void PrintAll() {}
void PrintToDisk() {}
bool HasWildCards(platform::TextView) {
  return false;
}
bool CheckFileName(platform::TextView) {
  return false;
}

}  // namespace viewer
