// tests/authoring/files_test.cpp - what the tool accepts as a document file to read.
#include "authoring/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::TempDir;
using authoring_test::WriteFile;

// The message ReadDocumentFile refuses path with, or "" when it reads it.
std::string Refusal(const std::string& path) {
  try {
    authoring::ReadDocumentFile(path);
    return "";
  } catch (const authoring::Error& e) {
    return e.what();
  }
}

TEST(ReadDocumentFile, ReadsARegularFileWhole) {
  TempDir dir;
  WriteFile(dir / "doc", std::string("MZ\0\x01tail", 8));
  EXPECT_EQ(authoring::ReadDocumentFile(dir / "doc"),
            (authoring::Bytes{'M', 'Z', 0, 1, 't', 'a', 'i', 'l'}));
}

TEST(ReadDocumentFile, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang
  EXPECT_EQ(Refusal("/dev/zero"), "/dev/zero: is not a regular file");
  EXPECT_EQ(Refusal(dir / "pipe"), dir / "pipe" + ": is not a regular file");
  EXPECT_EQ(Refusal(dir.path().string()), dir.path().string() + ": is a folder, not a file");
  EXPECT_EQ(Refusal(dir / "missing"),
            dir / "missing" + ": cannot be read: No such file or directory");
}

TEST(ReadDocumentFile, RefusesAFileOverTheLimit) {
  TempDir dir;
  WriteFile(dir / "huge", "");
  // A sparse file: no disk is filled to make it.
  ASSERT_EQ(truncate((dir / "huge").c_str(), authoring::kDocumentFileLimit + 1), 0);
  EXPECT_EQ(Refusal(dir / "huge"),
            dir / "huge" + ": is larger than 64 MiB, more than any document");
  ASSERT_EQ(truncate((dir / "huge").c_str(), authoring::kDocumentFileLimit), 0);
  EXPECT_EQ(Refusal(dir / "huge"), "");
}

}  // namespace

namespace {

// Text inputs may be pipes, so they are not refused by kind; an endless one stops at the cap.
TEST(ReadWholeFile, StopsAnEndlessInputAtTheCap) {
  try {
    authoring::ReadWholeFile("/dev/zero");
    ADD_FAILURE() << "/dev/zero was read to an end";
  } catch (const authoring::Error& e) {
    EXPECT_EQ(std::string(e.what()), "/dev/zero: is larger than 64 MiB, more than any document");
  }
}

}  // namespace
