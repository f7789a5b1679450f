// authoring/selfdoc_main.cpp - the selfdoc tool's entry.
#include <iostream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"

// Hands the arguments after the program's name to RunSelfdoc, whose result is the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return authoring::RunSelfdoc(args, std::cout, std::cerr, "/proc/self/exe");
}
