// tests/viewer/print_test.cpp - the print commands' byte streams, their messages, and print to
// disk's files, prompt and failures, on the headless backend.
#include "viewer/print.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/kit.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

const std::string kLineEnd = "\r\n";
const std::string kFormFeed = "\x0c\r\n";

// Line k of the generated sections: its number, so that a stream shows which line went where.
std::string NumberedLine(int k) {
  return "Line " + std::to_string(k);
}

std::string NumberedLines(int first, int last) {
  std::string out;
  for (int k = first; k <= last; ++k)
    out += NumberedLine(k) + kLineEnd;
  return out;
}

Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

platform::TextView View(const std::string& s) {
  return platform::TextView(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

void StoreLines(const std::vector<std::string>& lines) {
  decode::AllocateLineTable();
  for (size_t i = 0; i < lines.size(); ++i)
    decode::StoreLine(static_cast<int>(i) + 1, View(lines[i]));
  decode::LineCount = static_cast<int16_t>(lines.size());
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k)
    lines.push_back(NumberedLine(k));
  return lines;
}

// Runs body with the lines in the LineTable; the table is released again before the program
// ends, so the run must not be cut short (push the keys that dismiss any message).
int RunWithLines(const std::vector<std::string>& lines, const std::function<void()>& body) {
  return headless::RunProgram([&] {
    StoreLines(lines);
    body();
    decode::ReleaseLineTable();
  });
}

// A run that stops inside a message box: the script is empty when the box waits for its key,
// so the screen shows the box. No LineTable is taken (the cut would leave it behind); lines are
// then counted but empty.
int RunUntilWaiting(int16_t line_count, const std::function<void()>& body) {
  decode::LineCount = line_count;
  return headless::RunProgram(body);
}

// The message box's row as the box centres the text.
void ExpectMessage(const std::string& text) {
  int column = 1 + (80 - static_cast<int>(text.size())) / 2;
  EXPECT_EQ(headless::RowText(19, column, static_cast<int>(text.size())), text) << headless::Dump();
  EXPECT_EQ(headless::Char(1, 18), 201) << "the box's frame";
}

// Something in every cell, so that a change anywhere shows; the cursor hidden, as the viewer
// keeps it.
std::string PaintedRow(int row) {
  std::string text = "row " + std::to_string(row) + " ";
  while (text.size() < 80)
    text.push_back(static_cast<char>('a' + (text.size() + row) % 26));
  return text;
}

void PaintScreen() {
  for (int row = 1; row <= 25; ++row)
    platform::WriteAt(1, row, 7, 1, View(PaintedRow(row)));
  platform::CursorOff();
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    startup::PrintEnabled = 1;
    startup::StatusColors = {0, 7};
    decode::LineCount = 0;
    PaintScreen();
    screen_before_ = headless::Dump();
  }
  void TearDown() override {
    decode::LineCount = 0;
    startup::PrintEnabled = 0;
  }

  void ExpectScreenAsBefore() {
    EXPECT_EQ(platform::OpenWindowCount(), 0);
    EXPECT_EQ(headless::Dump(), screen_before_);
  }

  std::string screen_before_;
};

struct StreamCase {
  const char* name;
  int lines;
  int first;  // PrintScreen's range; 0 means PrintAll
  int last;
  std::string expected;
};

TEST_F(PrintTest, ByteStreamsOfTheWholeSectionAndOfTheScreen) {
  const StreamCase cases[] = {
      {"all of 3 lines", 3, 0, 0, NumberedLines(1, 3) + kFormFeed},
      {"all of 58 lines ends with two form feeds", 58, 0, 0,
       NumberedLines(1, 58) + kFormFeed + kFormFeed},
      {"all of 59 lines: page two is an empty line and line 59", 59, 0, 0,
       NumberedLines(1, 58) + kFormFeed + NumberedLines(59, 59) + kFormFeed},
      {"all of 117 lines", 117, 0, 0,
       NumberedLines(1, 58) + kFormFeed + NumberedLines(59, 116) + kFormFeed +
           NumberedLines(117, 117) + kFormFeed},
      {"all of an empty section", 0, 0, 0, kFormFeed},
      {"screen of lines 40 to 63", 100, 40, 63, NumberedLines(40, 63) + kFormFeed},
      {"screen of a short section", 5, 1, 5, NumberedLines(1, 5) + kFormFeed},
      {"screen with first above last", 10, 6, 5, kFormFeed},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    startup::PrintEnabled = 1;
    PaintScreen();
    screen_before_ = headless::Dump();
    EXPECT_EQ(RunWithLines(Numbered(c.lines),
                           [&] {
                             if (c.first == 0)
                               viewer::PrintAll();
                             else
                               viewer::PrintScreen(static_cast<int16_t>(c.first),
                                                   static_cast<int16_t>(c.last));
                           }),
              0);
    ASSERT_EQ(headless::PrintJobs().size(), 1u) << "one command, one job";
    EXPECT_EQ(headless::PrintJobs()[0], ToBytes(c.expected));
    ExpectScreenAsBefore();
  }
}

TEST_F(PrintTest, LinesGoOutAsStored) {
  // Box drawing, accents, an empty line, blanks at both ends and a line of the full 81
  // characters: nothing added, removed or changed.
  const std::string accents =
      "  caf\x82 \x81"
      "ber";
  const std::string longest(81, 'x');
  const std::vector<std::string> lines = {"\xC9\xCD\xCD\xBB  ", "", accents, longest};
  ASSERT_EQ(RunWithLines(lines, [] { viewer::PrintAll(); }), 0);
  ASSERT_EQ(headless::PrintJobs().size(), 1u);
  EXPECT_EQ(headless::PrintJobs()[0],
            ToBytes("\xC9\xCD\xCD\xBB  \r\n\r\n" + accents + "\r\n" + longest + "\r\n\x0c\r\n"));
}

TEST_F(PrintTest, NothingAtAllWhenPrintingIsNotEnabled) {
  startup::PrintEnabled = 0;
  headless::TypeLine("out.txt");
  const int pending = headless::PendingEvents();
  ASSERT_EQ(RunWithLines(Numbered(30),
                         [] {
                           viewer::PrintScreen(1, 24);
                           viewer::PrintAll();
                           viewer::PrintToDisk();
                         }),
            0);
  EXPECT_TRUE(headless::PrintJobs().empty());
  EXPECT_EQ(headless::PendingEvents(), pending) << "no prompt read the keys";
  EXPECT_FALSE(fs::exists("out.txt"));
  ExpectScreenAsBefore();
}

TEST_F(PrintTest, PrinterNotReadyIsShownAndNothingIsSent) {
  headless::SetPrinterReady(false);
  EXPECT_EQ(RunUntilWaiting(30, [] { viewer::PrintAll(); }), headless::kScriptExhausted);
  ExpectMessage("Printer not ready");
  EXPECT_EQ(headless::RowText(19, 32, 17), "Printer not ready");
  EXPECT_EQ(headless::RowText(20, 1, 25), std::string(1, '\xC8') + std::string(24, '\xCD'))
      << "no \"Printing.. \" window under the box";

  headless::Reset();
  headless::SetPrinterReady(false);
  startup::PrintEnabled = 1;
  EXPECT_EQ(RunUntilWaiting(30, [] { viewer::PrintScreen(1, 24); }), headless::kScriptExhausted);
  ExpectMessage("Printer not ready");

  // Dismissed by a key, the box gives the screen back and the viewer goes on.
  headless::Reset();
  headless::SetPrinterReady(false);
  startup::PrintEnabled = 1;
  PaintScreen();
  headless::PushKey(' ');
  EXPECT_EQ(RunWithLines(Numbered(30), [] { viewer::PrintScreen(1, 24); }), 0);
  EXPECT_TRUE(headless::PrintJobs().empty());
  ExpectScreenAsBefore();
}

TEST_F(PrintTest, PrinterFailingHalfwayIsShownAndTheJobIsDropped) {
  headless::FailPrinterSendAt(10);
  EXPECT_EQ(RunUntilWaiting(100, [] { viewer::PrintAll(); }), headless::kScriptExhausted);
  ExpectMessage("Printing failed: the printer stopped taking the job");
  EXPECT_NE(headless::RowText(20, 8, 11), "Printing.. ") << "the progress window is closed";

  headless::Reset();
  startup::PrintEnabled = 1;
  PaintScreen();
  headless::FailPrinterSendAt(3);
  headless::PushKey(platform::key::kEnter);
  EXPECT_EQ(RunWithLines(Numbered(30), [] { viewer::PrintScreen(1, 24); }), 0);
  EXPECT_TRUE(headless::PrintJobs().empty());
  ExpectScreenAsBefore();

  // The next command prints normally.
  EXPECT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintAll(); }), 0);
  ASSERT_EQ(headless::PrintJobs().size(), 1u);
  EXPECT_EQ(headless::PrintJobs()[0], ToBytes(NumberedLines(1, 2) + kFormFeed));
}

// Print to disk runs in a directory of its own: names of 16 characters cannot hold a long path.
class PrintToDiskTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    old_dir_ = fs::current_path();
    char pattern[] = "/tmp/selfdoc-print-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    PrintTest::TearDown();
  }

  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The names in the directory, hidden ones included: no test file or half-written file may
  // stay behind.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }

  fs::path old_dir_;
  fs::path dir_;
};

// A code page 437 system (MS-DOS) takes the bytes as stored.
TEST_F(PrintToDiskTest, WritesEveryLineWithALineEndAndNothingElse) {
  headless::SetOutputEncoding(platform::TextEncoding::kCp437);
  std::vector<std::string> lines = {"\xC9\xCD\xBB box", "", "  indented  ", "Line 4"};
  for (int k = 5; k <= 70; ++k)
    lines.push_back(NumberedLine(k));
  headless::TypeLine("out.txt");
  ASSERT_EQ(RunWithLines(lines, [] { viewer::PrintToDisk(); }), 0);
  // No form feed after 58 lines and no end-of-file byte.
  EXPECT_EQ(Contents("out.txt"),
            "\xC9\xCD\xBB box\r\n\r\n  indented  \r\nLine 4\r\n" + NumberedLines(5, 70));
  EXPECT_EQ(Entries(), (std::set<std::string>{"out.txt"}));
  EXPECT_TRUE(headless::PrintJobs().empty());
  ExpectScreenAsBefore();
}

// A UTF-8 system gets each character as the glyph the screen shows, control bytes included,
// and the line ends of a PC text file; a name typed with an accent is a UTF-8 name.
TEST_F(PrintToDiskTest, WritesUtf8WhereThePlatformReadsUtf8) {
  const std::vector<std::string> lines = {"\xC9\xCD\xBB Caf\x82", "", "a\x01\x0D\x0A\x0C\x7F",
                                          "\xFF"};
  headless::TypeLine("caf\x82.txt");
  ASSERT_EQ(RunWithLines(lines, [] { viewer::PrintToDisk(); }), 0);
  EXPECT_EQ(Entries(), (std::set<std::string>{"caf\u00E9.txt"}));
  EXPECT_EQ(Contents("caf\u00E9.txt"),
            "\u2554\u2550\u2557 Caf\u00E9\r\n\r\na\u263A\u266A\u25D9\u2640\u2302\r\n\u00A0\r\n");
  ExpectScreenAsBefore();
}

TEST_F(PrintToDiskTest, PromptInTheStatusColours) {
  startup::StatusColors = {15, 3};
  headless::PushKeys({'a', 'b'});
  EXPECT_EQ(RunUntilWaiting(3, [] { viewer::PrintToDisk(); }), headless::kScriptExhausted);
  // The typed name begins on the blank after the colon.
  EXPECT_EQ(headless::RowText(20, 1, 25), "Filename :ab" + std::string(13, ' '));
  for (int column = 1; column <= 25; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(headless::Fg(column, 20), 15);
    EXPECT_EQ(headless::Bg(column, 20), 3);
  }
  EXPECT_EQ(headless::RowText(20, 26, 55), PaintedRow(20).substr(25)) << "the window is 25 wide";
}

TEST_F(PrintToDiskTest, NameIsCutToSixteenCharacters) {
  headless::TypeLine("abcdefghijklmnopqrst");
  ASSERT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintToDisk(); }), 0);
  EXPECT_EQ(Entries(), (std::set<std::string>{"abcdefghijklmnop"}));
  EXPECT_EQ(Contents("abcdefghijklmnop"), NumberedLines(1, 2));
}

TEST_F(PrintToDiskTest, EmptyNameDoesNothing) {
  headless::TypeLine("");
  ASSERT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintToDisk(); }), 0);
  EXPECT_TRUE(Entries().empty());
  ExpectScreenAsBefore();
}

TEST_F(PrintToDiskTest, EscWritesNothingAndSaysNothing) {
  headless::PushKeys({'o', 'u', 't', '.', 't', 'x', 't', platform::key::kEsc});
  ASSERT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintToDisk(); }), 0);
  EXPECT_EQ(headless::PendingEvents(), 0) << "no message box waited for a key";
  EXPECT_TRUE(Entries().empty());
  ExpectScreenAsBefore();
}

TEST_F(PrintToDiskTest, WildCardsAreRefusedWithOneMessage) {
  for (const char* name : {"a?b.txt", "*.txt", "out*"}) {
    SCOPED_TRACE(name);
    headless::Reset();
    startup::PrintEnabled = 1;
    headless::TypeLine(name);
    EXPECT_EQ(RunUntilWaiting(2, [] { viewer::PrintToDisk(); }), headless::kScriptExhausted);
    ExpectMessage("Wild cards are not supported.");

    // One key dismisses it and the command ends: no second message waits for a key.
    headless::Reset();
    startup::PrintEnabled = 1;
    headless::TypeLine(name);
    headless::PushKey(' ');
    EXPECT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintToDisk(); }), 0);
    EXPECT_EQ(headless::PendingEvents(), 0);
    EXPECT_TRUE(Entries().empty());
  }
}

TEST_F(PrintToDiskTest, NameInAMissingDirectoryIsIllegal) {
  headless::TypeLine("nodir/out.txt");
  EXPECT_EQ(RunUntilWaiting(2, [] { viewer::PrintToDisk(); }), headless::kScriptExhausted);
  ExpectMessage("Illegal file name nodir/out.txt");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PrintToDiskTest, ExistingFileIsReplaced) {
  Put("old.txt", std::string(5000, 'x'));
  ::chmod("old.txt", 0640);
  headless::TypeLine("old.txt");
  ASSERT_EQ(RunWithLines(Numbered(3), [] { viewer::PrintToDisk(); }), 0);
  EXPECT_EQ(Contents("old.txt"), NumberedLines(1, 3));
  EXPECT_EQ(Entries(), (std::set<std::string>{"old.txt"}));
  struct stat st;
  ASSERT_EQ(::stat("old.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
  ExpectScreenAsBefore();
}

struct FailureCase {
  const char* name;
  std::string typed;
  std::string message;
};

// Each failure says what failed, leaves the name as it was, and the viewer goes on.
TEST_F(PrintToDiskTest, FailuresAreShownAndLeaveNoFileBehind) {
  const FailureCase cases[] = {
      {"a read-only file", "ro.txt", "Could not write ro.txt: Permission denied"},
      {"a full disk while writing a new file", "new.txt",
       "Could not write new.txt: No space left on device"},
      {"a full disk while replacing a file", "keep.txt",
       "Could not write keep.txt: No space left on device"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    fs::current_path(dir_);
    fs::create_directory("sub");
    Put("ro.txt", "read-only\r\n");
    ::chmod("ro.txt", 0444);
    Put("keep.txt", "the old text\r\n");
    const std::set<std::string> before = Entries();
    const bool injected = c.typed == "new.txt" || c.typed == "keep.txt";

    headless::Reset();
    startup::PrintEnabled = 1;
    headless::TypeLine(c.typed);
    if (injected) headless::FailWriteAt(5, ENOSPC);
    EXPECT_EQ(RunUntilWaiting(30, [] { viewer::PrintToDisk(); }), headless::kScriptExhausted);
    ExpectMessage(c.message);

    headless::Reset();
    startup::PrintEnabled = 1;
    PaintScreen();
    screen_before_ = headless::Dump();
    headless::TypeLine(c.typed);
    if (injected) headless::FailWriteAt(5, ENOSPC);
    headless::PushKey(platform::key::kEsc);
    EXPECT_EQ(RunWithLines(Numbered(30), [] { viewer::PrintToDisk(); }), 0);
    ExpectScreenAsBefore();
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Contents("ro.txt"), "read-only\r\n");
    EXPECT_EQ(Contents("keep.txt"), "the old text\r\n");
  }
}

struct NameCase {
  const char* name;
  bool wild;
};

TEST_F(PrintToDiskTest, FileNameTests) {
  const NameCase cases[] = {
      {"plain.txt", false}, {"?", true},           {"a*", true},
      {"sub/x", false},     {"with space", false}, {"\x82t\x82.txt", false},
  };
  fs::create_directory("sub");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    headless::PushKeys({' ', ' '});
    bool wild = false, accepted = false;
    ASSERT_EQ(headless::RunProgram([&] {
                wild = viewer::HasWildCards(c.name);
                accepted = viewer::CheckFileName(c.name);
              }),
              0);
    EXPECT_EQ(wild, c.wild);
    EXPECT_EQ(accepted, !c.wild);
    // Each wild card test showed its message and took a key; the other names show none.
    EXPECT_EQ(headless::PendingEvents(), c.wild ? 0 : 2);
    EXPECT_EQ(Entries(), (std::set<std::string>{"sub"})) << "the name test leaves nothing";
    EXPECT_TRUE(fs::is_empty("sub"));
  }
}

struct NotPlainCase {
  const char* what;
  const char* typed;
  std::function<bool()> make;  // false: cannot be made here (a device node needs root)
};

// Whatever exists under the name and is not a plain file is refused before it is opened, with
// the message box; nothing is written anywhere, and a pipe without a reader never blocks.
TEST_F(PrintToDiskTest, RefusesWhatIsNoPlainFile) {
  const NotPlainCase cases[] = {
      {"a directory", "sub", [] { return ::mkdir("sub", 0755) == 0; }},
      {"a pipe without a reader", "pipe", [] { return ::mkfifo("pipe", 0644) == 0; }},
      {"a link to a file outside the folder", "link.txt",
       [] { return ::symlink("../victim.txt", "link.txt") == 0; }},
      {"a link to a file in the folder", "near.txt",
       [] {
         Put("target.txt", "kept\r\n");
         return ::symlink("target.txt", "near.txt") == 0;
       }},
      {"a link to nothing", "dangling",
       [] { return ::symlink("made-by-the-link", "dangling") == 0; }},
      {"a device node", "tty", [] { return ::mknod("tty", S_IFCHR | 0666, makedev(5, 0)) == 0; }},
  };
  // The names are typed in a folder inside the test's own, so that ../victim.txt is the test's.
  const auto here = [] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.insert(entry.path().filename().string());
    return names;
  };
  for (const NotPlainCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "inner");
    Put((dir_ / "victim.txt").string(), "the victim\r\n");
    fs::current_path(dir_ / "inner");
    if (!c.make()) {
      EXPECT_EQ(errno, EPERM) << "could not make " << c.typed;
      continue;
    }
    const std::set<std::string> before = here();
    headless::Reset();
    startup::PrintEnabled = 1;
    headless::TypeLine(c.typed);
    EXPECT_EQ(RunUntilWaiting(2, [] { viewer::PrintToDisk(); }), headless::kScriptExhausted);
    ExpectMessage(std::string("Not a plain file: ") + c.typed);

    headless::Reset();
    startup::PrintEnabled = 1;
    headless::TypeLine(c.typed);
    headless::PushKey(platform::key::kEsc);
    EXPECT_EQ(RunWithLines(Numbered(3), [] { viewer::PrintToDisk(); }), 0);
    EXPECT_EQ(here(), before);
    EXPECT_EQ(Contents("../victim.txt"), "the victim\r\n");
    if (fs::exists("target.txt")) {
      EXPECT_EQ(Contents("target.txt"), "kept\r\n");
    }
    if (fs::is_directory("sub")) {
      EXPECT_TRUE(fs::is_empty("sub"));
    }
    fs::current_path(dir_);
  }
}

// A name with a directory part is written there as before.
TEST_F(PrintToDiskTest, ANameWithADirectoryPartIsWrittenThere) {
  fs::create_directory("sub");
  headless::TypeLine("sub/out.txt");
  ASSERT_EQ(RunWithLines(Numbered(2), [] { viewer::PrintToDisk(); }), 0);
  EXPECT_EQ(Contents("sub/out.txt"), NumberedLines(1, 2));
  EXPECT_EQ(Entries(), (std::set<std::string>{"sub"}));
}

}  // namespace
