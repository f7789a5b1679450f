// tests/platform/posix/files_test.cpp - the POSIX file services the core relies on.
#include "platform/platform.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The print-to-disk name test creates and deletes a file only when the name is free; a file
// that appears between its look and its create must come through untouched.
TEST(Files, CreateFileNeverEmptiesAnExistingFile) {
  char dir_template[] = "/tmp/selfdoc-files-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string path = std::string(dir_template) + "/taken.txt";
  std::ofstream(path, std::ios::binary) << "someone's text";

  platform::File file;
  const int error = platform::CreateFile(path.c_str(), &file);
  EXPECT_TRUE(platform::NameTaken(error));
  EXPECT_EQ(Slurp(path), "someone's text");

  std::remove(path.c_str());
  ASSERT_EQ(platform::CreateFile(path.c_str(), &file), 0);
  EXPECT_EQ(platform::CloseFile(&file), 0);
  EXPECT_TRUE(platform::FileExists(path.c_str()));
  EXPECT_EQ(platform::EraseFile(path.c_str()), 0);
  EXPECT_FALSE(platform::NameTaken(0));
  std::remove(dir_template);
}

}  // namespace
