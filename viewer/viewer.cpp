// viewer/viewer.cpp - placeholder until the viewer lands.
#include "viewer/viewer.hpp"

namespace viewer {

void ShowSection() {}
void RunViewer() {}

}  // namespace viewer
