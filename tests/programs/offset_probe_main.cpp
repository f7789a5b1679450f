// tests/programs/offset_probe_main.cpp - prints the DocumentOffset stamped into its own file.
//
// The stamp test stamps a copy of this program and runs it, to see that the value is read from
// the file at run time rather than folded in by the compiler.
#include <cstdio>

#include "document/document_offset.hpp"

int main() {
  std::printf("%u\n", static_cast<unsigned>(startup::StampedDocumentOffset()));
  return 0;
}
