// tests/startup/run_sequence_test.cpp - the run sequence's order: self-check, memory test, exit.
#include "startup/run_sequence.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "document/document.hpp"
#include "format/format.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

// A file that passes the self-check (it is no document: the tests below stop before one is read).
std::vector<uint8_t> CheckedFile(size_t size, bool damaged) {
  std::vector<uint8_t> file(size);
  for (size_t i = 0; i < size; ++i)
    file[i] = static_cast<uint8_t>(i * 13 + 1);
  format::StoreChecksum(file.data(), file.size());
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

// The memory test covers what the program holds at once: a section's block of 50000 bytes and
// the LineTable of 64780, not the 63000 bytes of one. Less than both refuses before the document
// is opened, so that the reader gets the message instead of a stop in the middle.
TEST_F(RunSequenceTest, TheMemoryTestCoversTheBlockAndTheLineTableTogether) {
  for (uint32_t free_block : {uint32_t{63000}, uint32_t{100000}, uint32_t{50000 + 64780 - 1}}) {
    SCOPED_TRACE(free_block);
    headless::Reset();
    headless::SetProgramPath(path_);
    WriteProgram(false);
    headless::SetLargestFreeBlock(free_block);
    std::string message_row;
    headless::SetWaitHook([&] { message_row = headless::Row(19); });
    headless::PushKey(platform::key::kEnter);
    EXPECT_EQ(headless::RunProgram([] { startup::RunSequence(); }), 0);
    EXPECT_EQ(message_row.substr(25, 30), "Insufficient Memory to Execute");
    EXPECT_EQ(startup::ProgramFile.handle, -1);
  }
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

// A real one-section document, built from a text with the selfdoc tool and this build's stub.
class DocumentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    const std::string build = SELFDOC_BUILD_DIR;
    const std::string tool = build + "/selfdoc";
    stub_ = build + "/selfdoc-viewer";
    if (access(tool.c_str(), X_OK) != 0 || access(stub_.c_str(), R_OK) != 0)
      GTEST_SKIP() << "the selfdoc tool or the viewer stub is not built";
    char pattern[] = "/tmp/docrun-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream text(dir_ + "/text.txt");
    for (int i = 1; i <= 30; ++i)
      text << "Line " << i << " of the document\n";
    text.close();
    const std::string command = "'" + tool + "' build --stub '" + stub_ + "' -o '" + dir_ +
                                "/doc' '" + dir_ + "/text.txt' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    headless::SetProgramPath(dir_ + "/doc");
    struct stat st {};
    ASSERT_EQ(stat(stub_.c_str(), &st), 0);
    // The test program is no stamped stub: the document starts where the real stub ends.
    startup::DocumentOffset = static_cast<uint32_t>(st.st_size);
  }
  void TearDown() override {
    headless::SetWaitHook(nullptr);
    if (dir_.empty()) return;
    std::remove((dir_ + "/doc").c_str());
    std::remove((dir_ + "/text.txt").c_str());
    rmdir(dir_.c_str());
  }
  std::string stub_;
  std::string dir_;
};

TEST_F(DocumentRunTest, OneSectionOpensStraightIntoTheViewerAndEndsClean) {
  for (uint32_t free_block : {startup::kMinimumFreeBlock, uint32_t{600000}}) {
    SCOPED_TRACE(free_block);
    headless::Reset();
    headless::SetProgramPath(dir_ + "/doc");
    headless::SetStartAttr(0x1E);
    headless::SetLargestFreeBlock(free_block);
    std::vector<std::string> first_rows;
    std::vector<std::string> status_rows;
    headless::SetWaitHook([&] {
      first_rows.push_back(headless::Row(1));
      status_rows.push_back(headless::Row(25));
    });
    headless::PushKeys({platform::key::kEnd, 'q'});
    EXPECT_EQ(headless::RunProgram([] { startup::RunSequence(); }), 0);
    EXPECT_EQ(headless::PendingEvents(), 0);
    ASSERT_EQ(first_rows.size(), 2u);  // no contents menu: the viewer's two passes
    EXPECT_EQ(first_rows[0].substr(0, 24), "Line 1 of the document  ");
    EXPECT_EQ(first_rows[1].substr(0, 24), "Line 7 of the document  ");
    EXPECT_EQ(status_rows[0].substr(0, 11), " Top= 1/30 ");
    EXPECT_EQ(status_rows[1].substr(0, 11), " Top= 7/30 ");
    // Left clean: blank in the start-up colours, the cursor shown at the top left.
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(headless::Row(row), std::string(80, ' ')) << row;
      EXPECT_EQ(headless::Attr(1, row), 0x1E) << row;
    }
    EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kUnderline);
    EXPECT_EQ(platform::Cursor().column, 1);
    EXPECT_EQ(platform::Cursor().row, 1);
  }
}

}  // namespace
