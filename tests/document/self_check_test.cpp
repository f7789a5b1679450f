// tests/document/self_check_test.cpp - the self-verification test on real files and the
// headless screen.
#include "document/self_check.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "format/format.hpp"
#include "kit/console.hpp"
#include "kit/kit.hpp"
#include "kit/program_name.hpp"
#include "kit/screen.hpp"
#include "platform/headless/headless.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// A program file of size bytes with a trailer that holds the sum of bytes 0 to 511 and
// size - 517 to size - 6, least significant byte first.
Bytes ProgramFile(size_t size) {
  Bytes file(size);
  for (size_t i = 0; i < size; ++i)
    file[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
  format::StoreChecksum(file.data(), file.size());
  return file;
}

// Gives each test a reset headless machine and a temporary directory of its own. Write and
// MakeDirs record what they create so that TearDown can empty the directory, since rmdir removes
// only empty ones. Check runs the self-check and Returned tells whether it came back, which the
// exit code can't show: a passing and a failing file both give 0.
class SelfCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    // A writable array, because mkdtemp puts the chosen name in place of the six X's.
    char pattern[] = "/tmp/selfcheck-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The tests' hooks hold references to their local vectors, so a hook must not outlive its
    // test.
    headless::SetWaitHook(nullptr);
    // A path may be listed twice when a test writes the same name again; the second remove then
    // fails without harm.
    for (const std::string& path : written_)
      std::remove(path.c_str());
    // Last made, first removed: MakeDirs records a parent before its child, and a parent can go
    // only once it is empty.
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it)
      rmdir(it->c_str());
    rmdir(dir_.c_str());
  }

  // The name may contain directories, which MakeDirs must have created first. Writing a name again
  // replaces the old contents.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    written_.push_back(path);
    return path;
  }

  // Creates one level per pass, as mkdir does not make missing parents. For "a/b" it makes dir_/a,
  // then dir_/a/b, and returns "a/b", relative to dir_ as Write expects it.
  std::string MakeDirs(const std::string& relative) {
    std::string path = dir_;
    size_t start = 0;
    while (start < relative.size()) {
      size_t slash = relative.find('/', start);
      if (slash == std::string::npos) slash = relative.size();
      path += "/" + relative.substr(start, slash - start);
      mkdir(path.c_str(), 0700);
      dirs_.push_back(path);
      start = slash + 1;
    }
    return path.substr(dir_.size() + 1);
  }

  // Checks the file at path as the program started by that path (argument 0) would.
  static int Check(const std::string& path, bool quiet) {
    platform::SetProgramName(path.c_str());
    return headless::RunProgram([&] {
      startup::SelfCheck(path.c_str(), quiet);
      // Back from a passing check: the read buffer is given back.
      EXPECT_EQ(headless::BlocksInUse(), 0u);
      headless::PushKey(0xFF);  // marks that the check returned
    });
  }
  // True only if the marker key is the sole event left. Keys a test pushes must therefore have
  // been consumed by the check's waits, or the count is off.
  static bool Returned() { return headless::PendingEvents() == 1; }

  // Takes the colours as foreground, then background. The ASSERTs leave this helper at the first
  // wrong cell instead of reporting up to 2000 of them, but the calling test goes on.
  static void ExpectBlankScreen(int fg, int bg) {
    for (int row = 1; row <= 25; ++row) {
      ASSERT_EQ(headless::Row(row), std::string(80, ' ')) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(headless::Fg(column, row), fg) << column << "," << row;
        ASSERT_EQ(headless::Bg(column, row), bg) << column << "," << row;
      }
    }
  }

  std::string dir_;
  std::vector<std::string> written_;
  std::vector<std::string> dirs_;
};

TEST_F(SelfCheckTest, AGoodFilePassesQuietlyAndLeavesAClearScreen) {
  headless::SetStartAttr(0x1E);  // yellow on blue at the start
  // 1029 is 512 + 517, so the first block ends at byte 511 and the last begins at 512, with
  // neither gap nor overlap. At 5000 the bytes 512 to 4482 lie between the blocks and are not
  // summed; 70000 puts the last block beyond offset 65535.
  for (size_t size : {size_t{1029}, size_t{5000}, size_t{70000}}) {
    SCOPED_TRACE(size);
    headless::Reset();
    headless::SetStartAttr(0x1E);
    // Fills the screen with marks in other colours, so that a blank screen afterwards can only
    // come from the check.
    platform::FillArea(1, 1, 80, 25, 2, 5, '#');
    const std::string path = Write("good" + std::to_string(size), ProgramFile(size));
    EXPECT_EQ(Check(path, true), 0);
    EXPECT_TRUE(Returned());
    // The attribute 0x1E holds the background 1 in its high half and the foreground 14 in its low
    // half.
    ExpectBlankScreen(14, 1);
  }
}

TEST_F(SelfCheckTest, QuietPassLeavesTheCursorShownAtTheTopLeft) {
  headless::SetStartAttr(0x1E);
  const std::string path = Write("good", ProgramFile(3000));
  // Hidden and moved away first, so that the shape and position tested below must have been set by
  // the check.
  platform::CursorOff();
  platform::PlaceCursor(40, 12);
  EXPECT_EQ(Check(path, true), 0);
  EXPECT_EQ(headless::NowMs(), 0u);  // no wait at all
  ExpectBlankScreen(14, 1);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kUnderline);
  EXPECT_EQ(platform::Cursor().column, 1);
  EXPECT_EQ(platform::Cursor().row, 1);
  EXPECT_EQ(platform::CurrentTextColors().fg, 14);
  EXPECT_EQ(platform::CurrentTextColors().bg, 1);
}

// Probes both sides of each summed range. With 4000 bytes these are 0 to 511 and 3483 to 3994;
// byte 3995 belongs to neither, and the trailer takes 3996 to 3999. The last case raises byte 3
// and lowers byte 3900, which leaves a plain sum as it was, so the file passes.
TEST_F(SelfCheckTest, ChangedBytesFailOnlyWhereTheyAreSummed) {
  constexpr size_t kSize = 4000;
  struct Case {
    const char* name;
    std::vector<size_t> offsets;  // each byte there is raised by one
    std::vector<size_t> lowered;  // each byte there is lowered by one
    bool passes;
  };
  const Case cases[] = {
      {"byte 0", {0}, {}, false},
      {"byte 511", {511}, {}, false},
      {"byte 512, not summed", {512}, {}, true},
      {"byte N - 518, not summed", {kSize - 518}, {}, true},
      {"byte N - 517, first of the last block", {kSize - 517}, {}, false},
      {"byte N - 6, last of the last block", {kSize - 6}, {}, false},
      {"byte N - 5, just before the trailer", {kSize - 5}, {}, true},
      {"trailer, low byte", {kSize - 4}, {}, false},
      {"trailer, high byte", {kSize - 1}, {}, false},
      {"two changes that cancel out", {3}, {kSize - 100}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    Bytes file = ProgramFile(kSize);
    for (size_t at : c.offsets)
      ++file[at];
    for (size_t at : c.lowered)
      --file[at];
    const std::string path = Write("changed", file);
    EXPECT_EQ(Check(path, true), 0);  // a failing file ends the program with code 0 too
    // This is what tells the two outcomes apart; the exit code above is the same for both.
    EXPECT_EQ(Returned(), c.passes);
    EXPECT_EQ(headless::NowMs(), c.passes ? 0u : 9900u);  // a warning stays its full time
  }
}

// The cases fix the rule: the name starts after the last slash, backslash or colon, ends before
// its first dot and is cut to 8 characters. So "./a.b.c" gives "a", a dot in a directory name cuts
// nothing, and a name that starts with a dot or is missing gives an empty text.
TEST_F(SelfCheckTest, ShownNameIsTheFileNameWithoutDirectoryOrExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/usr/share/doc/MANUAL.EXE", "MANUAL"},
      {"/usr/local/bin/selfdoc-guide", "selfdoc-"},
      {"manual", "manual"},
      {"./a.b.c", "a"},
      {"/x.y/file", "file"},
      {"/x/.hidden", ""},
      {"/x/y/", ""},
      {"C:\\DOCS\\MANUAL.EXE", "MANUAL"},
      {"C:BAD.EXE", "BAD"},
      {"A:\\SUB/MIXED.DOC", "MIXED"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::Text<8> name = startup::ShownName(c.path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars), name.length), c.name);
  }
}

// The screen as it stands while the failure screen waits, taken when the test's key is read.
struct Snapshot {
  // Indexed by screen row from 1, with an unused entry at 0. Within a row the string counts from
  // 0, so column 10 is at index 9.
  std::vector<std::string> rows;
  // Indexed by row and column, both from 1. The same cell therefore has a column index one higher
  // here than in rows.
  std::vector<std::vector<uint8_t>> attrs;
  uint64_t at_ms = 0;
};

Snapshot TakeSnapshot() {
  Snapshot s;
  s.rows.push_back("");
  s.attrs.emplace_back();
  for (int row = 1; row <= 25; ++row) {
    s.rows.push_back(headless::Row(row));
    std::vector<uint8_t> attrs(81);
    for (int column = 1; column <= 80; ++column)
      attrs[column] = headless::Attr(column, row);
    s.attrs.push_back(attrs);
  }
  s.at_ms = headless::NowMs();
  return s;
}

TEST_F(SelfCheckTest, AFailingFileShowsTheWarningUntilAKey) {
  headless::SetStartAttr(0x1E);
  Bytes file = ProgramFile(3000);
  // Byte 100 lies in the first summed block, so the sum comes out one higher than the trailer
  // says.
  ++file[100];
  const std::string path = Write("MANUAL.EXE", file);
  std::vector<Snapshot> seen;
  // The hook runs while the warning is still up. After Check returns the window is gone, so its
  // contents can be tested only from this copy.
  headless::SetWaitHook([&] { seen.push_back(TakeSnapshot()); });
  headless::PushKey('x', 4321);
  EXPECT_EQ(Check(path, true), 0);
  EXPECT_FALSE(Returned());
  EXPECT_EQ(headless::PendingEvents(), 0);  // the key that ended the wait was taken
  EXPECT_EQ(headless::NowMs(), 4400u);      // at the end of the running 100 ms step

  ASSERT_EQ(seen.size(), 1u);
  const Snapshot& s = seen[0];
  const uint8_t red_white = 0x4F, red_yellow = 0x4E, grey_black = 0x07;
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE(row);
    // The warning covers rows 8 to 15 and columns 10 to 70; everything around it must be blank
    // light grey on black, not the start-up colours.
    if (row < 8 || row > 15) {
      EXPECT_EQ(s.rows[row], std::string(80, ' '));
      EXPECT_EQ(s.attrs[row][1], grey_black);
      EXPECT_EQ(s.attrs[row][80], grey_black);
      continue;
    }
    EXPECT_EQ(s.rows[row].substr(0, 9), std::string(9, ' '));
    EXPECT_EQ(s.rows[row].substr(70), std::string(10, ' '));
    EXPECT_EQ(s.attrs[row][9], grey_black);
    EXPECT_EQ(s.attrs[row][71], grey_black);
    EXPECT_EQ(s.attrs[row][10], red_white);
    EXPECT_EQ(s.attrs[row][70], red_white);
  }
  // The top edge is 61 cells: a corner, 23 line cells, the 12 of the title, 24 more and a corner.
  // The 47 cells left beside the title are odd in number, so the right side gets the extra one.
  EXPECT_EQ(s.rows[8].substr(9, 24), "\xC9" + std::string(23, '\xCD'));
  EXPECT_EQ(s.rows[8].substr(33, 12), " WARNING!!! ");
  EXPECT_EQ(s.rows[8].substr(45, 25), std::string(24, '\xCD') + "\xBB");
  EXPECT_EQ(s.attrs[8][34], red_yellow);
  EXPECT_EQ(s.attrs[8][45], red_yellow);
  EXPECT_EQ(s.rows[15].substr(9, 61), "\xC8" + std::string(59, '\xCD') + "\xBC");
  const char* const texts[] = {
      "MANUAL has failed the self-verification test!!",
      "The program may have been accidentally corrupted, or",
      "it may have been infected by a computer virus.",
      "Please run your Anti-virus program to check your PC.",
  };
  for (int i = 0; i < 4; ++i) {
    const int row = 10 + i;
    const std::string text = texts[i];
    EXPECT_EQ(s.rows[row].substr(13, text.size()), text);
    EXPECT_EQ(s.rows[row].substr(10, 3), "   ");
    // Columns 14 and 13 + size are the text's first and last cells. The cell after them has the
    // window's own colour again, so the yellow covers the text and not the rest of the row.
    EXPECT_EQ(s.attrs[row][14], red_yellow);
    EXPECT_EQ(s.attrs[row][13 + text.size()], red_yellow);
    EXPECT_EQ(s.attrs[row][14 + text.size()], red_white);
  }
  EXPECT_EQ(s.rows[9].substr(10, 59), std::string(59, ' '));
  EXPECT_EQ(s.rows[14].substr(10, 59), std::string(59, ' '));

  // Afterwards: the window is gone from the blank grey screen, the cursor is shown at 1,1 and
  // the start-up colours are current again.
  ExpectBlankScreen(7, 0);
  EXPECT_EQ(platform::Cursor().shape, platform::CursorShape::kUnderline);
  EXPECT_EQ(platform::Cursor().column, 1);
  EXPECT_EQ(platform::Cursor().row, 1);
  EXPECT_EQ(platform::CurrentTextColors().fg, 14);
  EXPECT_EQ(platform::CurrentTextColors().bg, 1);
}

TEST_F(SelfCheckTest, AMouseButtonEndsTheWarning) {
  Bytes file = ProgramFile(3000);
  // In a file of 3000 bytes the last summed block is 2483 to 2994, so this change is caught there
  // and not in the first block.
  ++file[2990];
  const std::string path = Write("broken", file);
  headless::SetButtonsAt(platform::kLeftButtonDown, 250);
  EXPECT_EQ(Check(path, true), 0);
  EXPECT_FALSE(Returned());
  // The button goes down at 250 ms but is noticed at the end of that 100 ms step.
  EXPECT_EQ(headless::NowMs(), 300u);
}

TEST_F(SelfCheckTest, ShownModeReportsTheCheckAndItsSuccess) {
  headless::SetStartAttr(0x1E);
  const std::string path = Write("guide.exe", ProgramFile(3000));
  platform::FillArea(1, 1, 80, 25, 2, 5, '#');
  std::vector<Snapshot> seen;
  headless::SetWaitHook([&] { seen.push_back(TakeSnapshot()); });
  // Each wait lasts 900 ms at most, so the keys have to fall inside them: 300 ends the first, and
  // 1000 comes before the second would run out at 1200.
  headless::PushKey('a', 300);   // ends the first wait, after the first two texts
  headless::PushKey('b', 1000);  // ends the second, after "Passed"
  EXPECT_EQ(Check(path, false), 0);
  EXPECT_TRUE(Returned());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].at_ms, 300u);
  EXPECT_EQ(seen[1].at_ms, 1000u);
  for (const Snapshot& s : seen) {
    // Cleared in the start-up colours before the window opened.
    EXPECT_EQ(s.rows[1], std::string(80, ' '));
    EXPECT_EQ(s.attrs[1][1], 0x1E);
    EXPECT_EQ(s.rows[10].substr(19, 41), "\xC9" + std::string(39, '\xCD') + "\xBB");
    EXPECT_EQ(s.rows[11].substr(26, 26), "Performing Virus check on ");
    // The window is 39 cells wide inside its frame, and "guide" is centred in it: 17 + 5 + 17.
    EXPECT_EQ(s.rows[12].substr(19, 41),
              "\xBA" + std::string(17, ' ') + "guide" + std::string(17, ' ') + "\xBA");
    EXPECT_EQ(s.attrs[11][27], 0x1E);
    EXPECT_EQ(s.attrs[12][20], 0x1E);
  }
  // The result row is still empty during the first wait; the text appears only for the second.
  EXPECT_EQ(seen[0].rows[13].substr(20, 39), std::string(39, ' '));
  EXPECT_EQ(seen[1].rows[13].substr(28, 23), "Passed.. program clear.");
  // The 23 characters of the result leave 16 of the 39 cells, 8 on each side.
  EXPECT_EQ(seen[1].rows[13].substr(20, 8), std::string(8, ' '));
  ExpectBlankScreen(14, 1);
  EXPECT_EQ(platform::OpenWindowCount(), 0);
}

TEST_F(SelfCheckTest, ShownModeWithoutInputWaitsNineHundredMillisecondsTwice) {
  const std::string path = Write("guide", ProgramFile(3000));
  EXPECT_EQ(Check(path, false), 0);
  EXPECT_TRUE(Returned());
  EXPECT_EQ(headless::NowMs(), 1800u);
}

TEST_F(SelfCheckTest, ShownModeFailureClearsTheWholeScreenFirst) {
  headless::SetStartAttr(0x1E);
  Bytes file = ProgramFile(3000);
  // Byte 2996 is the trailer's low byte. Flipping its top bit changes the stored sum by 128 while
  // the summed bytes stay as they were.
  file[2996] ^= 0x80;  // the trailer
  const std::string path = Write("guide", file);
  std::vector<Snapshot> seen;
  headless::SetWaitHook([&] { seen.push_back(TakeSnapshot()); });
  headless::PushKey('a', 100);
  // The first key ends the wait on the checking window at 100 ms, so this one reaches the warning
  // that follows, and the hook has run once for each screen.
  headless::PushKey('b', 2000);
  EXPECT_EQ(Check(path, false), 0);
  EXPECT_FALSE(Returned());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].rows[11].substr(26, 26), "Performing Virus check on ");
  // The whole screen was cleared again, in light grey on black, before the warning opened.
  EXPECT_EQ(seen[0].attrs[1][1], 0x1E);
  // Rows 7 and 16 touch the warning above and below, and 1 and 25 are the screen's edges.
  for (int row : {1, 7, 16, 25}) {
    EXPECT_EQ(seen[1].rows[row], std::string(80, ' '));
    EXPECT_EQ(seen[1].attrs[row][1], 0x07);
    EXPECT_EQ(seen[1].attrs[row][80], 0x07);
  }
  EXPECT_EQ(seen[1].rows[10].substr(13, 5), "guide");
}

// The warning names the file as the reader called it (argument 0: a link's name, say), not
// the path that was opened; a name in UTF-8 shows in the screen's characters.
TEST_F(SelfCheckTest, TheWarningNamesTheFileAsItWasStarted) {
  struct Case {
    const char* argument0;
    std::string shown;
  };
  // The second name has two-byte characters that each become the single byte 0x82. The third
  // begins with two three-byte characters the screen can't show, and each gives one question mark,
  // not three.
  const Case cases[] = {
      {"/usr/local/bin/handbook", "handbook"},
      {"./R\xC3\xA9sum\xC3\xA9.doc", "R\x82sum\x82"},
      {"\xE6\x97\xA5\xE6\x9C\xAC_doc", "??_doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument0);
    headless::Reset();
    Bytes file = ProgramFile(3000);
    ++file[100];
    const std::string path = Write("MANUAL.EXE", file);
    std::vector<Snapshot> seen;
    headless::SetWaitHook([&] { seen.push_back(TakeSnapshot()); });
    headless::PushKey('x');
    // Check can't be used here, as it takes the opened path for the program's name too. These must
    // differ, so that a warning saying MANUAL would show the wrong one was used.
    EXPECT_EQ(headless::RunProgram([&] {
                platform::SetProgramName(c.argument0);
                startup::SelfCheck(path.c_str(), true);
              }),
              0);
    ASSERT_EQ(seen.size(), 1u);
    const std::string text = c.shown + " has failed the self-verification test!!";
    EXPECT_EQ(seen[0].rows[10].substr(13, text.size()), text);
  }
}

TEST_F(SelfCheckTest, AFileInADeepDirectoryIsFound) {
  const std::string deep =
      MakeDirs(std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(60, 'f'));
  const std::string good = Write(deep + "/long-document-name.bin", ProgramFile(3000));
  // Makes sure the path is really long: three directories of 60 characters, the temporary
  // directory and the file name come to 227.
  ASSERT_GT(good.size(), 200u);
  EXPECT_EQ(Check(good, true), 0);
  EXPECT_TRUE(Returned());

  headless::Reset();
  Bytes file = ProgramFile(3000);
  ++file[0];
  // Replaces the good file under the same path, so only the changed byte 0 sets the two runs
  // apart.
  const std::string bad = Write(deep + "/long-document-name.bin", file);
  std::vector<Snapshot> seen;
  headless::SetWaitHook([&] { seen.push_back(TakeSnapshot()); });
  headless::PushKey('x');
  EXPECT_EQ(Check(bad, true), 0);
  EXPECT_FALSE(Returned());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rows[10].substr(13, 48), "long-doc has failed the self-verification test!!");
}

// The numbered failures rely on the order of the reads: the trailer first, then the first block,
// then the last. EACCES differs from the EIO of a short file, so the exit code shows that the
// injected error itself came through. A changed read order would make the case names wrong.
TEST_F(SelfCheckTest, IOFailuresEndTheProgramWithTheErrorNumber) {
  const std::string missing = dir_ + "/missing";
  // One byte less than the 517 that the last block and the trailer need.
  const std::string short_file = Write("short", Bytes(516, 1));
  const std::string good = Write("good", ProgramFile(3000));
  struct Case {
    const char* name;
    std::string path;
    int fail_read;  // the nth read fails with EACCES; 0: none
    int code;
  };
  const Case cases[] = {
      {"no such file", missing, 0, ENOENT},
      {"a directory", dir_, 0, EISDIR},
      {"shorter than 517 bytes", short_file, 0, EIO},
      {"the trailer's read fails", good, 1, EACCES},
      {"the first block's read fails", good, 2, EACCES},
      {"the last block's read fails", good, 3, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    // Set after the reset, so the count of reads starts with this run.
    if (c.fail_read != 0) headless::FailReadAt(c.fail_read, EACCES);
    EXPECT_EQ(Check(c.path, true), c.code);
    EXPECT_FALSE(Returned());
    EXPECT_NE(headless::ErrorOutput().find(c.path), std::string::npos) << headless::ErrorOutput();
  }
}

}  // namespace
