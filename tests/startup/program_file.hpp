// tests/startup/program_file.hpp - the trailer of a program file as the self-verification test
// sums it, for the start-up tests that write such files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace startup_test {

// Stores in the last four bytes the sum of bytes 0 to 511 and size - 517 to size - 6, least
// significant byte first.
inline void StampTrailerSum(std::vector<uint8_t>* file) {
  const size_t size = file->size();
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; ++i)
    sum += (*file)[i];
  for (size_t i = size - 517; i <= size - 6; ++i)
    sum += (*file)[i];
  for (int k = 0; k < 4; ++k)
    (*file)[size - 4 + k] = static_cast<uint8_t>(sum >> (8 * k));
}

}  // namespace startup_test
