// tests/startup/run_sequence_test.cpp - the run sequence's order: self-check, memory test, exit.
#include "startup/run_sequence.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/console.hpp"
#include "platform/headless/headless.hpp"
#include "platform/kit.hpp"
#include "platform/screen.hpp"
#include "startup/document.hpp"

namespace {

// A file that passes the self-check (it is no document: the tests below stop before one is read).
std::vector<uint8_t> CheckedFile(size_t size, bool damaged) {
  std::vector<uint8_t> file(size);
  for (size_t i = 0; i < size; ++i)
    file[i] = static_cast<uint8_t>(i * 13 + 1);
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; ++i)
    sum += file[i];
  for (size_t i = size - 517; i <= size - 6; ++i)
    sum += file[i];
  for (int k = 0; k < 4; ++k)
    file[size - 4 + k] = static_cast<uint8_t>(sum >> (8 * k));
  if (damaged) ++file[7];
  return file;
}

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    char pattern[] = "/tmp/runseq-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = pattern;
    headless::SetProgramPath(path_);
  }
  void TearDown() override {
    headless::SetWaitHook(nullptr);
    std::remove(path_.c_str());
  }
  void WriteProgram(bool damaged) {
    const std::vector<uint8_t> bytes = CheckedFile(4000, damaged);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::string path_;
};

TEST_F(RunSequenceTest, ShortMemoryShowsTheMessageAndEndsWithCodeZero) {
  WriteProgram(false);
  headless::SetStartAttr(0x1E);
  headless::SetLargestFreeBlock(startup::kMinimumFreeBlock - 1);
  std::vector<std::string> rows_while_waiting;
  headless::SetWaitHook([&] {
    for (int row = 1; row <= 25; ++row)
      rows_while_waiting.push_back(headless::Row(row));
  });
  headless::PushKeys({platform::key::kMouseDown, platform::key::kEnter, 'q'});
  EXPECT_EQ(headless::RunProgram([] { startup::RunSequence(); }), 0);
  EXPECT_EQ(headless::PendingEvents(), 1);    // the mouse movement and Enter were read, no more
  ASSERT_EQ(rows_while_waiting.size(), 50u);  // two waits: the movement left the box open
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    const std::string& seen = rows_while_waiting[row - 1];
    if (row >= 18 && row <= 20) continue;
    EXPECT_EQ(seen, std::string(80, ' '));  // the self-check cleared the screen
  }
  EXPECT_EQ(rows_while_waiting[18].substr(25, 30), "Insufficient Memory to Execute");
  EXPECT_EQ(rows_while_waiting[17][0], '\xC9');
  // The document was never opened; the screen is clear in the start-up colours, cursor shown.
  EXPECT_EQ(startup::ProgramFile.handle, -1);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(headless::Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(headless::Attr(1, 19), 0x1E);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kUnderline);
  EXPECT_EQ(platform::Cursor().column, 1);
  EXPECT_EQ(platform::Cursor().row, 1);
}

TEST_F(RunSequenceTest, TheSelfCheckComesBeforeTheMemoryTest) {
  WriteProgram(true);
  headless::SetLargestFreeBlock(1000);
  std::vector<std::string> row10_while_waiting;
  headless::SetWaitHook([&] { row10_while_waiting.push_back(headless::Row(10)); });
  headless::PushKey(platform::key::kEnter, 500);
  EXPECT_EQ(headless::RunProgram([] { startup::RunSequence(); }), 0);
  ASSERT_EQ(row10_while_waiting.size(), 1u);  // the warning's wait only, no message box
  const std::string name = path_.substr(path_.rfind('/') + 1, 8);
  EXPECT_EQ(row10_while_waiting[0].substr(13, name.size() + 40),
            name + " has failed the self-verification test!!");
  EXPECT_EQ(startup::ProgramFile.handle, -1);
}

TEST_F(RunSequenceTest, AMissingProgramFileEndsWithTheErrorNumber) {
  headless::SetProgramPath("/nonexistent/dir/selfdoc-guide");
  EXPECT_EQ(headless::RunProgram([] { startup::RunSequence(); }), ENOENT);
  EXPECT_NE(headless::ErrorOutput().find("/nonexistent/dir/selfdoc-guide"), std::string::npos);
}

}  // namespace
