// tests/document/document_offset_test.cpp - the stamped DocumentOffset of built programs.
#include "document/document_offset.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/format.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The value behind the marker, and how often the marker occurs.
uint32_t StampIn(const std::vector<uint8_t>& file, int* markers) {
  *markers = 0;
  // Stays 0 when no marker is found. With several markers the last one's value is kept, which is
  // why the caller has to look at the count as well.
  uint32_t value = 0;
  // The bound adds to at instead of subtracting from file.size(), so a file shorter than one stamp
  // gives no pass at all rather than an unsigned wrap-around.
  for (size_t at = 0; at + format::kDocumentOffsetStampSize <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, format::kDocumentOffsetMarker,
                    format::kDocumentOffsetMarkerSize) != 0)
      continue;
    ++*markers;
    value = format::U32At(file.data() + at + format::kDocumentOffsetMarkerSize);
  }
  return value;
}

// Returns what the command writes to standard output. A pipe that can't be opened gives an empty
// string, which then fails the caller's comparison.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr)
    out += buffer;
  pclose(p);
  return out;
}

TEST(StampedDocumentOffset, TheBuiltStubCarriesItsOwnSize) {
  const std::string stub = std::string(SELFDOC_BUILD_DIR) + "/selfdoc-viewer";
  if (!fs::exists(stub)) GTEST_SKIP() << "the viewer stub is not built";
  std::vector<uint8_t> bytes = ReadAll(stub);
  int markers = 0;
  uint32_t value = StampIn(bytes, &markers);
  // The value alone would not do: StampIn keeps the last of several, so a second marker in the
  // program could hide a wrong stamp.
  EXPECT_EQ(markers, 1);
  EXPECT_EQ(value, bytes.size());
}

TEST(StampedDocumentOffset, AStampedProgramReadsTheValueFromItsFile) {
  const std::string build = SELFDOC_BUILD_DIR;
  if (!fs::exists(build + "/offset_probe") || !fs::exists(build + "/selfdoc"))
    GTEST_SKIP() << "offset_probe or selfdoc is not built";
  // Stamping changes the file, so it is done on a copy and the built probe still prints 0 on the
  // next run. The process id keeps parallel runs apart.
  fs::path copy = fs::temp_directory_path() / ("selfdoc-offset-probe-" + std::to_string(getpid()));
  fs::copy_file(build + "/offset_probe", copy, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Output(copy.string()), "0\n");  // as linked
  ASSERT_EQ(std::system((build + "/selfdoc stamp " + copy.string()).c_str()), 0);
  EXPECT_EQ(Output(copy.string()), std::to_string(fs::file_size(copy)) + "\n");
  fs::remove(copy);
}

}  // namespace
