// startup/viewer_main.cpp - the entry of the viewer stub, the program every document carries.
#include "startup/run_sequence.hpp"

int main(int argc, char** argv) {
  startup::StartProgram(argc, argv);
}
