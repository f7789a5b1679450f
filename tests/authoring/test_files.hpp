// tests/authoring/test_files.hpp - a temporary folder and a fake viewer stub for the tool's tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/format.hpp"
#include "tests/support/document_builder.hpp"

namespace authoring_test {

// A throw-away folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("selfdoc-tool-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A stub of 1000 bytes as the build leaves it: the marker, the stamped size (1000 = E8 03 00
// 00), then zeros.
inline std::vector<uint8_t> FakeStub() {
  return test_support::MarkedStub(1000);
}

inline void WriteStub(const std::string& path) {
  std::vector<uint8_t> stub = FakeStub();
  WriteFile(path, std::string(stub.begin(), stub.end()));
}

// The file's sum by the self-check's rule: bytes 0 to 511 and N - 517 to N - 6.
inline uint32_t SumByTheRule(const std::vector<uint8_t>& f) {
  return format::Checksum(f.data(), f.size());
}

}  // namespace authoring_test
