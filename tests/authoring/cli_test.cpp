// tests/authoring/cli_test.cpp - the selfdoc commands: build, inspect, extract, verify, their
// refusals, and documents read back by the viewer's own reader and decoder.
#include "authoring/cli.hpp"

#include "authoring/stubs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "authoring/stub_hashes.hpp"
#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "format/format.hpp"
#include "platform/headless/headless.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

// What one command gave back: its exit code and the text of its two streams. They are kept apart
// so that a test can require standard error to be empty while it reads standard output, or the
// reverse.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// Each test drives the real command code in the test's own process, over files in a folder of its
// own. GoogleTest makes a new fixture object for each test, so what one test writes there is not
// seen by the next.
class SelfdocTest : public ::testing::Test {
 protected:
  // The two inputs differ on purpose: intro.txt is plain, while usage.txt has a tab, a CR LF line
  // end and a last line without any line end. Tests that read usage.txt back therefore expect "Use
  // it  well." with the tab filled up to column 8 by two blanks, and a line end after the last
  // line.
  void SetUp() override {
    WriteStub(dir_ / "stub");
    WriteFile(dir_ / "intro.txt", "Welcome.\nSecond line.\n");
    WriteFile(dir_ / "usage.txt", "Use it\twell.\r\nNo line end at the end");
  }

  // The default tool path lies in a folder that does not exist, so no stub and no table of hashes
  // is found beside it. Tests that need either one pass a tool path inside their folder.
  Result Run(std::vector<std::string> args, const std::string& tool = "/nonexistent/selfdoc") {
    std::ostringstream out, err;
    int code = authoring::RunSelfdoc(args, out, err, tool);
    return {code, out.str(), err.str()};
  }
  // Puts the command and the fake stub in front of the caller's arguments. The vector is taken by
  // value, so a caller can change its own copy and build again without the inserted words piling
  // up.
  Result Build(std::vector<std::string> args) {
    args.insert(args.begin(), {"build", "--stub", dir_ / "stub"});
    return Run(args);
  }
  // The folder holds only these names (no temporary or partial file is left behind).
  void ExpectOnly(std::set<std::string> names) {
    // Comparing whole sets catches both a file too many and a file missing. A test that writes
    // further files must name them too, beside the three from SetUp.
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      found.insert(e.path().filename().string());
    EXPECT_EQ(found, names);
  }

  // The fake stub becomes a genuine one for verify run as dir_/selfdoc: its hash is in the
  // table beside that tool.
  void MakeTheFakeStubGenuine() {
    // The table line is the hash, the target, the version and a last word; with "test 1.0" verify
    // answers "genuine selfdoc viewer 1.0 (test)". The empty file selfdoc stands for the tool
    // itself, and a test has to pass its path to Run for this table to be the one consulted.
    std::vector<uint8_t> stub = authoring_test::FakeStub();
    WriteFile(dir_ / "selfdoc", "");
    WriteFile(dir_ / "selfdoc-stubs.sha256",
              authoring::Sha256Hex(stub.data(), stub.size()) + " test 1.0 stub\n");
  }

  TempDir dir_;
};

TEST_F(SelfdocTest, BuildWritesAnExecutableDocument) {
  // The mode is checked as well as the exit code, because a document is a program: without the
  // owner's execute bit it could be written correctly and still not start.
  Result r = Build({"-o", dir_ / "doc", dir_ / "intro.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "doc").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  ExpectOnly({"stub", "intro.txt", "usage.txt", "doc"});
}

TEST_F(SelfdocTest, InspectShowsTheFields) {
  // The options cover several ways to give a value: colours by name and as the number pair 0,3,
  // the backdrop as a UTF-8 character that is stored as 177, and a section title in front of the
  // path with "=". The second input has no title, so it gets "Usage" from its file name.
  ASSERT_EQ(Build({"-o", dir_ / "doc", "--title", "Guide", "--text-colors", "yellow on blue",
                   "--status-colors", "0,3", "--backdrop-char", "\xE2\x96\x92",
                   "Start=" + (dir_ / "intro.txt"), dir_ / "usage.txt"})
                .code,
            0);
  Result r = Run({"inspect", dir_ / "doc"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Each piece is looked for on its own, so their order in the output is not tested. The block
  // position follows from the layout: the document starts at 1000, and the first block begins 71
  // bytes later, at 1071. Its size is left open, as it depends on the compression.
  for (const char* expected :
       {"layout: several sections\n", "DocumentOffset: 1000 (stamped in the stub)\n",
        "SectionCount: 2\n", "DocumentTitle: \"Guide\"\n", "BackdropChar: 177 (\xE2\x96\x92)\n",
        "section 1: \"Start\"\n", "section 2: \"Usage\"\n", "  lines: 2\n",
        "  block: position 1071, size ", "  TextColors: 14 on 1 (yellow on blue)\n",
        "  StatusColors: 0 on 3 (black on cyan)\n", "  PrintEnabled: 1 (on)\n", ": holds\n"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
}

TEST_F(SelfdocTest, ExtractGivesTheTextBack) {
  // Both characters exist in code page 437, as bytes 82 and C4 (hex). They come back as UTF-8 by
  // default and as those single bytes with --raw, so this section shows that the conversion is
  // undone on the way out.
  WriteFile(dir_ / "glyphs.txt", "caf\xC3\xA9 \xE2\x94\x80\n");
  ASSERT_EQ(
      Build({"-o", dir_ / "doc", dir_ / "intro.txt", dir_ / "usage.txt", dir_ / "glyphs.txt"}).code,
      0);
  // Each extract succeeds silently: exit 0, the text on standard output and nothing else.
  auto extract = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {"extract", dir_ / "doc"});
    Result r = Run(options);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  };
  // Without --section the first section is written.
  EXPECT_EQ(extract({}), "Welcome.\nSecond line.\n");
  EXPECT_EQ(extract({"--section", "2"}), "Use it  well.\nNo line end at the end\n");
  EXPECT_EQ(extract({"--section", "3"}), "caf\xC3\xA9 \xE2\x94\x80\n");
  EXPECT_EQ(extract({"--section", "3", "--raw"}), "caf\x82 \xC4\n");
  // With -o the text goes to the file and standard output stays empty; the file is then compared
  // with what standard output gave for the same section.
  EXPECT_EQ(extract({"--section", "2", "-o", dir_ / "out.txt"}), "");
  std::vector<uint8_t> written = ReadBytes(dir_ / "out.txt");
  EXPECT_EQ(std::string(written.begin(), written.end()), "Use it  well.\nNo line end at the end\n");
  // A section number past the last one is an error with nothing on standard output, and the
  // message tells the range that would have worked.
  Result none = Run({"extract", dir_ / "doc", "--section", "4"});
  EXPECT_EQ(none.code, authoring::kExitError);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "selfdoc: " + (dir_ / "doc") + ": has no section 4 (sections 1 to 3)\n");
}

TEST_F(SelfdocTest, ManifestSettings) {
  WriteFile(dir_ / "doc.ini",
            "[document]\n"
            "title = From the manifest\n"
            "title-colors = white on red\n"
            "backdrop-char = 219\n"
            "print = off\n"
            "\n"
            "[intro.txt]\n"
            "title = Introduction\n"
            "text-colors = light-grey on black\n"
            "\n"
            "[usage.txt]\n");
  // No input file is named on the command line; the two file sections of the manifest supply them,
  // in the order they are written. The one for usage.txt has no settings, so its title again comes
  // from the file name.
  Result b = Build({"-o", dir_ / "doc", "--manifest", dir_ / "doc.ini"});
  ASSERT_EQ(b.code, 0) << b.err;
  Result r = Run({"inspect", dir_ / "doc"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* expected :
       {"DocumentTitle: \"From the manifest\"\n", "TitleColors: 15 on 4 (white on red)\n",
        "BackdropChar: 219", "section 1: \"Introduction\"\n", "TextColors: 7 on 0",
        "section 2: \"Usage\"\n", "PrintEnabled: 0 (off)\n"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
  // The search above is satisfied by a single line that says 0. This one makes sure that no other
  // line of the output still says 1, so "print = off" holds for the whole document.
  EXPECT_EQ(r.out.find("PrintEnabled: 1"), std::string::npos);
}

TEST_F(SelfdocTest, TheStubIsFoundBesideTheTool) {
  // DIR/selfdoc finds DIR/selfdoc-viewer; PREFIX/bin/selfdoc finds PREFIX/lib/selfdoc/.
  WriteFile(dir_ / "selfdoc", "");
  // In the first layout the stub lies in the same folder as the tool. In the second the tool is in
  // bin, where no stub lies beside it, so the search has to go on to lib/selfdoc.
  WriteStub(dir_ / "selfdoc-viewer");
  Result beside = Run({"build", "-o", dir_ / "a", dir_ / "intro.txt"}, dir_ / "selfdoc");
  EXPECT_EQ(beside.code, 0) << beside.err;
  std::filesystem::create_directories(dir_.path() / "bin");
  std::filesystem::create_directories(dir_.path() / "lib" / "selfdoc");
  WriteFile(dir_ / "bin/selfdoc", "");
  WriteStub(dir_ / "lib/selfdoc/selfdoc-viewer");
  Result installed = Run({"build", "-o", dir_ / "b", dir_ / "intro.txt"}, dir_ / "bin/selfdoc");
  EXPECT_EQ(installed.code, 0) << installed.err;
  // Same stub and same text must give the same bytes, whatever the place the stub was found in and
  // whatever the output is called.
  EXPECT_EQ(ReadBytes(dir_ / "a"), ReadBytes(dir_ / "b"));
}

// The text is a C string, so a case cannot hold a zero byte, and the pointers into the long
// strings built in the test are good only while those strings live and stay unchanged.
struct BuildErrorCase {
  const char* name;
  const char* file_text;  // written to bad.txt
  std::vector<std::string> options;
  std::string says;  // the whole start of the message
};

TEST_F(SelfdocTest, BuildRefusals) {
  std::string many_lines;
  for (int i = 0; i < 791; ++i)
    many_lines += "line\n";
  std::string big;
  for (int line = 0; line < 700; ++line) {
    for (int i = 0; i < 80; ++i)
      big.push_back(static_cast<char>(33 + i));
    big += "\n";
  }
  // One line more than the 249 sections left for the first of two inputs hold.
  std::string too_long;
  // 249 * 790 = 196710 lines would still fit, so this text has 196711 and the message must name
  // the last one. 249 and not 250, because intro.txt follows as a second input and needs a section
  // itself.
  for (int i = 0; i < 249 * 790 + 1; ++i)
    too_long += "x\n";
  std::string lines_300;
  for (int i = 1; i <= 300; ++i)
    lines_300 += std::to_string(i) + "\n";
  // The path is needed before the table of cases, since some expected messages name the file a
  // second time further on.
  const std::string bad = dir_ / "bad.txt";
  const BuildErrorCase cases[] = {
      {"a character code page 437 has not, with --strict",
       "ok\nno \xE4\xB8\xAD\n",
       {"--strict"},
       ": 1 character has no place in code page 437 (--strict refuses to replace them):\n  " + bad +
           ":2:4: U+4E2D CJK UNIFIED IDEOGRAPH-4E2D (\xE4\xB8\xAD)"},
      {"the character 234, with --strict",
       "\xCE\xA9",
       {"--strict"},
       ": 1 character has no place in code page 437 (--strict refuses to replace them):\n  " + bad +
           ":1:1: U+03A9 GREEK CAPITAL LETTER OMEGA"},
      {"not UTF-8, with --strict",
       "caf\xE9",
       {"--strict"},
       ":1:4: not valid UTF-8; give the text's encoding with --encoding"},
      {"more than 790 lines with --no-split",
       many_lines.c_str(),
       {"--no-split"},
       ":791:1: the section has more than 790 lines; at most 790 fit (stored line 791 begins "
       "here; without --no-split the text becomes several sections)\n"},
      {"more lines than the sections left hold",
       too_long.c_str(),
       {},
       ":196711:1: the text is too long even for 249 sections: at most 196710 lines fit (790 a "
       "section, 250 sections a document); stored line 196711 begins here\n"},
      {"more sections than are left",
       lines_300.c_str(),
       {"--split-lines", "1"},
       ": note: 300 lines make 300 sections of up to 1 line, cut at blank lines (it has no "
       "headings); too long for one section (--no-split refuses it)\n"
       "selfdoc: " +
           bad +
           ": the text makes 300 sections, but only 249 of the 250 a document holds are left\n"},
      // Per line 15 symbols (! to /, the smallest of 81 equally frequent bytes) and 66 escapes
      // (65 characters and the line end): 213 nibbles. 469 lines make 99897; line 470 passes
      // 100000 nibbles with its 30th escaped character, in column 45.
      {"a block over 50000 bytes with --no-split",
       big.c_str(),
       {"--no-split"},
       ":470:45: the section's compressed block passes 50000 bytes here; split the text into "
       "smaller sections\n"},
      {"a wide line with --no-wrap",
       "x\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       {"--no-wrap"},
       ":2:81: the line is 85 columns wide; at most 80 fit (wrapping is off)\n"},
      {"a document title too long",
       "x",
       {"--title", std::string(61, 't')},
       "selfdoc: command line: --title"},
      {"a section title too long", "x", {}, "selfdoc: command line: the section title"},
      {"a colour that is none",
       "x",
       {"--text-colors", "pink on blue"},
       "selfdoc: --text-colors: 'pink on blue'"},
  };
  // Each case overwrites the same bad.txt and must leave no document behind, so the cases do not
  // depend on their order.
  for (const BuildErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(bad, c.file_text);
    std::vector<std::string> args = {"-o", dir_ / "doc"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // A section title is part of the input argument, as TITLE=PATH, and cannot be given through
    // the options. This case is therefore picked out by its name: renaming it in the table without
    // changing it here would build without the long title.
    if (std::string(c.name) == "a section title too long")
      args.push_back(std::string(41, 'T') + "=" + bad);
    else
      args.push_back(bad);
    // The second, harmless input takes one of the 250 sections; the numbers 249 and 196710 in the
    // expected messages rest on it.
    args.push_back(dir_ / "intro.txt");
    Result r = Build(args);
    EXPECT_EQ(r.code, authoring::kExitError);
    // A message about the text starts with the program name and the file, so those cases give only
    // the part from the colon on. The others, about the command line, give the message from its
    // very start.
    std::string expected_start = c.says[0] == ':' ? "selfdoc: " + bad + c.says : c.says;
    // rfind with position 0 can match only at the start, which makes this a test for a prefix;
    // what follows it in the message is free to differ.
    EXPECT_EQ(r.err.rfind(expected_start, 0), 0u) << r.err;
    // Neither the document nor a temporary file may remain after a refusal.
    ExpectOnly({"stub", "intro.txt", "usage.txt", "bad.txt"});
  }
}

// Bytes a terminal would act on: controls but the line end, DEL, and C1 controls in UTF-8.
bool HoldsTerminalCommands(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 80 (hex) up would be negative and so less than 32. The
    // cast keeps the bytes of ordinary UTF-8 characters from being taken for controls.
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 32 && b != '\n') || b == 127) return true;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

// The character is a std::string and not a C string because one of the cases is the zero byte,
// which would end a C string at once.
struct ReplacedCase {
  const char* name;
  std::string character;  // in the text between "a" and "b"
  const char* described;  // how the messages show it
};

// The summary of every build and the --strict listing show a replaced character escaped: the
// terminal gets no command from it, and a zero byte cuts no line.
TEST_F(SelfdocTest, ReplacedCharactersAreShownEscaped) {
  const ReplacedCase cases[] = {
      {"ESC", "\x1b", "U+001B <control-001B> (\\e)"},
      {"BEL", "\x07", "U+0007 <control-0007> (\\x07)"},
      {"DEL", "\x7f", "U+007F <control-007F> (\\x7f)"},
      {"C1 CSI", "\xC2\x9B", "U+009B <control-009B> (\\u009b)"},
      {"NUL", std::string(1, '\0'), "U+0000 <control-0000> (\\x00)"},
  };
  const std::string bad = dir_ / "bad.txt";
  for (const ReplacedCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(bad, "a" + c.character + "b\n");
    // A NUL byte makes the text look like a binary file, which --binary builds all the same.
    std::vector<std::string> args = {"-o", dir_ / "doc", bad};
    if (c.character[0] == 0) args.insert(args.begin(), "--binary");
    Result summary = Build(args);
    EXPECT_EQ(summary.code, 0) << summary.err;
    // The whole of standard error is compared, not just a part, so a raw control byte anywhere in
    // the message would fail the test.
    EXPECT_EQ(summary.err,
              "selfdoc: " + bad + ": 1 character replaced by the closest code page 437 form: 1:2 " +
                  c.described + " as \"?\" (--strict refuses and lists the first 50)\n");
    EXPECT_FALSE(HoldsTerminalCommands(summary.err));
    // The same arguments are used again, including --binary for the zero byte, so the two builds
    // differ in --strict alone: the first replaces the character and succeeds, the second lists it
    // and fails.
    args.insert(args.begin(), "--strict");
    Result strict = Build(args);
    EXPECT_EQ(strict.code, authoring::kExitError);
    EXPECT_EQ(strict.err, "selfdoc: " + bad +
                              ": 1 character has no place in code page 437 (--strict refuses to "
                              "replace them):\n  " +
                              bad + ":1:2: " + c.described + "\n");
    EXPECT_FALSE(HoldsTerminalCommands(strict.err));
  }
}

// A line break in a name is the name's, not the message's: shown as an escape on one line.
TEST_F(SelfdocTest, ALineBreakInANameStaysInItsMessage) {
  Result r = Build({"-o", dir_ / "no\nsuch/doc", dir_ / "intro.txt"});
  EXPECT_EQ(r.code, authoring::kExitError);
  // The / binds tighter than the +, so the path is joined first and the text put in front of it.
  // The folder does not exist, which gives the system's own message for that after the escaped
  // name.
  EXPECT_EQ(r.err, "selfdoc: " + dir_ / "no\\x0asuch/doc" +
                       ": cannot be written: No such file or directory\n");
  Result input = Build({"-o", dir_ / "doc", dir_ / "in\x1b[2J\nput.txt"});
  EXPECT_EQ(input.code, authoring::kExitError);
  // A single line end, the one that closes the message, proves that the one in the name was not
  // passed through. The ESC in the same name appears as \e and the line break as \x0a.
  EXPECT_EQ(std::count(input.err.begin(), input.err.end(), '\n'), 1) << input.err;
  EXPECT_NE(input.err.find("in\\e[2J\\x0aput.txt"), std::string::npos) << input.err;
  EXPECT_FALSE(HoldsTerminalCommands(input.err));
}

TEST_F(SelfdocTest, MoreInputFilesThanADocumentHolds) {
  std::vector<std::string> args = {"-o", dir_ / "doc"};
  // The same file may be given many times, and each mention counts as a section. 251 are refused
  // by their number; after one is taken away, exactly 250 must build.
  for (int i = 0; i < 251; ++i)
    args.push_back(dir_ / "intro.txt");
  Result r = Build(args);
  EXPECT_EQ(r.code, authoring::kExitError);
  EXPECT_EQ(r.err, "selfdoc: 251 input files; a document holds at most 250 sections\n");
  args.pop_back();
  EXPECT_EQ(Build(args).code, 0);
}

TEST_F(SelfdocTest, AFailedBuildKeepsTheOldFile) {
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "intro.txt"}).code, 0);
  std::vector<uint8_t> before = ReadBytes(dir_ / "doc");
  // The omega has no place among the stored characters, so --strict refuses this text and the
  // second build fails although its output path already holds a good document.
  WriteFile(dir_ / "bad.txt", "\xCE\xA9");
  EXPECT_EQ(Build({"-o", dir_ / "doc", "--strict", dir_ / "bad.txt"}).code, authoring::kExitError);
  // The old document must be there byte for byte. Were the output opened for writing before the
  // text had been accepted, it would be emptied or half written by now.
  EXPECT_EQ(ReadBytes(dir_ / "doc"), before);
  ExpectOnly({"stub", "intro.txt", "usage.txt", "bad.txt", "doc"});
}

TEST_F(SelfdocTest, StubRefusals) {
  // Run is used here instead of Build, which would supply a stub; with the default tool path there
  // is none to find, and the message has to point to --stub.
  Result missing = Run({"build", "-o", dir_ / "doc", dir_ / "intro.txt"});
  EXPECT_EQ(missing.code, authoring::kExitError);
  EXPECT_NE(missing.err.find("--stub"), std::string::npos) << missing.err;
  // A stub whose stamp is not its size: not stamped, or a document used as a stub.
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "intro.txt"}).code, 0);
  // A finished document begins with a stub stamped 1000 but is longer than 1000 bytes, as its own
  // sections follow. The stamp must equal the size of the file, so that a document is not appended
  // to another one.
  Result document_as_stub =
      Run({"build", "--stub", dir_ / "doc", "-o", dir_ / "x", dir_ / "intro.txt"});
  EXPECT_EQ(document_as_stub.code, authoring::kExitError);
  EXPECT_NE(document_as_stub.err.find("stamped DocumentOffset is 1000 but it has"),
            std::string::npos)
      << document_as_stub.err;
  Result not_a_stub =
      Run({"build", "--stub", dir_ / "intro.txt", "-o", dir_ / "x", dir_ / "intro.txt"});
  EXPECT_EQ(not_a_stub.code, authoring::kExitError);
  EXPECT_NE(not_a_stub.err.find("not a viewer stub"), std::string::npos) << not_a_stub.err;
}

// A device is refused at once instead of being read without end.
TEST_F(SelfdocTest, ReadingCommandsRefuseADevice) {
  for (const char* command : {"inspect", "extract", "verify"}) {
    SCOPED_TRACE(command);
    Result r = Run({command, "/dev/zero"});
    EXPECT_EQ(r.code, authoring::kExitError);
    EXPECT_EQ(r.err, "selfdoc: /dev/zero: is not a regular file\n");
  }
}

TEST_F(SelfdocTest, UsageHelpAndVersion) {
  // Mistakes in the command line itself, here no command, an unknown one and a build without -o,
  // have an exit code of their own, apart from the one for work that failed.
  EXPECT_EQ(Run({}).code, authoring::kExitUsage);
  EXPECT_EQ(Run({"frobnicate"}).code, authoring::kExitUsage);
  EXPECT_EQ(Run({"build", dir_ / "intro.txt"}).code, authoring::kExitUsage);  // no -o
  for (const char* command : {"build", "inspect", "extract", "verify"}) {
    SCOPED_TRACE(command);
    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above.
    Result r = Run({command, "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find(std::string("Usage: selfdoc ") + command), std::string::npos) << r.out;
  }
  Result v = Run({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("selfdoc ", 0), 0u) << v.out;
}

// --version names the stub that build takes without --stub, as build itself would find it.
struct VersionCase {
  const char* name;
  std::vector<std::string> stubs;  // where fake stubs are written, under the test folder
  const char* link;                // a symbolic link to bin/selfdoc that is run instead, or ""
  const char* says;                // the second line, with DIR for the test folder
};

// The cases fix the order of the search: first the tool's own folder, then lib/selfdoc beside its
// bin folder. Both are counted from the real place of the tool and not from that of a link to it.
TEST_F(SelfdocTest, VersionNamesTheStubInUse) {
  const VersionCase cases[] = {
      {"beside the tool",
       {"bin/selfdoc-viewer"},
       "",
       "linux-x86_64 (default): DIR/bin/selfdoc-viewer (1000 bytes, DocumentOffset 1000)"},
      {"installed",
       {"lib/selfdoc/selfdoc-viewer"},
       "",
       "linux-x86_64 (default): DIR/lib/selfdoc/selfdoc-viewer (1000 bytes, DocumentOffset 1000)"},
      {"beside comes first",
       {"bin/selfdoc-viewer", "lib/selfdoc/selfdoc-viewer"},
       "",
       "linux-x86_64 (default): DIR/bin/selfdoc-viewer (1000 bytes, DocumentOffset 1000)"},
      {"through a link, from the real path",
       {"lib/selfdoc/selfdoc-viewer"},
       "usr/local/bin/selfdoc",
       "linux-x86_64 (default): DIR/lib/selfdoc/selfdoc-viewer (1000 bytes, DocumentOffset 1000)"},
      {"none",
       {},
       "",
       "linux-x86_64 (default): none found (looked for DIR/bin/selfdoc-viewer and "
       "DIR/lib/selfdoc/selfdoc-viewer); build needs --stub PATH"},
  };
  namespace fs = std::filesystem;
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that a stub from an earlier one cannot be found by a later one,
    // above all not by the case that expects none.
    TempDir root;
    // The expected paths are built from the canonical name because the tool resolves links, and
    // the folder for temporary files may itself be reached through one.
    const std::string real = fs::canonical(root.path()).string();
    fs::create_directories(root.path() / "bin");
    fs::create_directories(root.path() / "lib" / "selfdoc");
    WriteFile(root / "bin/selfdoc", "");
    for (const std::string& stub : c.stubs)
      WriteStub(root / stub);
    std::string tool = root / "bin/selfdoc";
    // Seen from the link, the search would go to usr/local/bin and usr/local/lib/selfdoc, where
    // nothing lies. The stub is found only if the link is followed to bin/selfdoc first.
    if (*c.link != 0) {
      fs::create_directories(fs::path(root / c.link).parent_path());
      fs::create_symlink(tool, root / c.link);
      tool = root / c.link;
    }
    std::string expected = c.says;
    // A message can name the folder more than once, as the one for no stub does, so the replacing
    // goes on until no DIR is left.
    for (size_t at; (at = expected.find("DIR")) != std::string::npos;)
      expected.replace(at, 3, real);
    Result r = Run({"--version"}, tool);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.out.rfind("selfdoc ", 0), 0u) << r.out;
    // The default target's line comes first, after the version.
    const size_t first = r.out.find('\n') + 1;
    // Takes the second line without its line end: from just after the first line end up to the
    // next one.
    EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first), expected);
  }
}

// Every target has its line, and build takes the stub of the target it is given.
TEST_F(SelfdocTest, TargetsAndTheirStubs) {
  if (std::string(authoring::DefaultTarget().name) != "linux-x86_64")
    GTEST_SKIP() << "the cases are written for an x86-64 tool";
  namespace fs = std::filesystem;
  TempDir root;
  const std::string real = fs::canonical(root.path()).string();
  fs::create_directories(root.path() / "lib" / "selfdoc");
  fs::create_directories(root.path() / "bin");
  WriteFile(root / "bin/selfdoc", "");
  // Only the stub for aarch64 is installed. The default target must then be listed with none
  // found, and a build for it must fail instead of taking the stub of the other target.
  WriteStub(root / "lib/selfdoc/selfdoc-viewer-aarch64");
  const std::string tool = root / "bin/selfdoc";
  Result v = Run({"--version"}, tool);
  EXPECT_EQ(v.code, 0);
  // The line end in front of the expected text ties it to the start of a line, so it cannot match
  // in the middle of another target's line.
  EXPECT_NE(v.out.find("\nlinux-x86_64 (default): none found (looked for " + real +
                       "/bin/selfdoc-viewer and " + real +
                       "/lib/selfdoc/selfdoc-viewer); build needs --stub PATH\n"),
            std::string::npos)
      << v.out;
  EXPECT_NE(v.out.find("\nlinux-aarch64: " + real +
                       "/lib/selfdoc/selfdoc-viewer-aarch64 (1000 bytes, DocumentOffset 1000)\n"),
            std::string::npos)
      << v.out;

  const std::string text = dir_ / "intro.txt";
  Result arm = Run({"build", "--target", "linux-aarch64", "-o", dir_ / "arm", text}, tool);
  EXPECT_EQ(arm.code, 0) << arm.err;
  {
    // The document carries that target's stub.
    std::ifstream stub_file(root / "lib/selfdoc/selfdoc-viewer-aarch64", std::ios::binary);
    std::ifstream doc_file(dir_ / "arm", std::ios::binary);
    const std::string stub((std::istreambuf_iterator<char>(stub_file)), {});
    const std::string doc((std::istreambuf_iterator<char>(doc_file)), {});
    // A document is the stub with the sections behind it, so its first bytes, as many as the stub
    // has, must be the stub unchanged.
    EXPECT_EQ(doc.substr(0, stub.size()), stub);
  }
  Result x86 = Run({"build", "--target", "linux-x86_64", "-o", dir_ / "x86", text}, tool);
  EXPECT_EQ(x86.code, authoring::kExitError);
  EXPECT_NE(x86.err.find("no viewer stub for linux-x86_64"), std::string::npos) << x86.err;
  // An unknown name is refused with the list of the names that are accepted, so a target added to
  // the tool also changes this message.
  Result bad = Run({"build", "--target", "dos9", "-o", dir_ / "x", text}, tool);
  EXPECT_EQ(bad.code, authoring::kExitError);
  EXPECT_NE(bad.err.find("--target: 'dos9' is not a target (linux-x86_64, linux-aarch64, dos, "
                         "windows-x86_64, pc)"),
            std::string::npos)
      << bad.err;
}

TEST_F(SelfdocTest, VersionTellsOfAnUnusableStub) {
  // A document put where the stub belongs: its stamp is not its size.
  ASSERT_EQ(Build({"-o", dir_ / "selfdoc-viewer", dir_ / "intro.txt"}).code, 0);
  WriteFile(dir_ / "selfdoc", "");
  // The command still succeeds: a bad stub is something --version reports, not a reason for it to
  // fail.
  Result r = Run({"--version"}, dir_ / "selfdoc");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("\nlinux-x86_64 (default): unusable: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stamped DocumentOffset is 1000 but it has"), std::string::npos) << r.out;
}

// A way to damage a good document and what the three reading commands must then say. The function
// changes a copy of the bytes in place and may also change its length.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<uint8_t>*)> damage;
  const char* says;
  // The header and every record lie inside the file: inspect shows them (exit 0) and extract
  // still gives section 2, whose block is untouched.
  bool readable;
  // What verify says instead, where it reports the damage apart from the structure.
  const char* verify_says = nullptr;
};

TEST_F(SelfdocTest, VerifyGoodAndDamagedFiles) {
  // Two sections, because the cases damage the record of the first one and then check that the
  // second can still be extracted.
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "intro.txt", dir_ / "usage.txt"}).code, 0);
  MakeTheFakeStubGenuine();
  Result good = Run({"verify", dir_ / "doc"}, dir_ / "selfdoc");
  EXPECT_EQ(good.code, 0) << good.out;
  EXPECT_NE(good.out.find(": structure: sound (2 sections"), std::string::npos) << good.out;
  EXPECT_NE(good.out.find(": program part: genuine selfdoc viewer 1.0 (test)\n"), std::string::npos)
      << good.out;

  const std::vector<uint8_t> original = ReadBytes(dir_ / "doc");
  const size_t n = original.size();
  // Positions in the file are the stub's 1000 bytes plus the position in the header. The table's
  // own position is read from the header and used as it is, since it counts from the start of the
  // file.
  constexpr size_t kCount = 1000 + format::kSectionCount;  // DocumentOffset 1000
  constexpr size_t kTable = 1000 + format::kHeaderTablePosition;
  const size_t table = format::U32At(original.data() + kTable);
  // The numbers are little-endian, so a higher byte makes a field large whatever its other bytes
  // hold. C4 in the second byte of a block size gives at least C400 (hex), which is 50176 and over
  // 50000; 10 in the third byte of the table position gives at least 1048576, far past the end of
  // this small file. The last 4 bytes are the trailer, the byte before them is not summed, and n -
  // 6 is the last one that is.
  const DamageCase cases[] = {
      {"a changed trailer", [&](auto* f) { (*f)[n - 1] ^= 1; }, "checksum does not hold", true,
       ": structure: sound ("},
      {"a changed summed byte",  // section 2's StatusColors, in the table after the blocks
       [&](auto* f) { (*f)[n - 6] ^= 1; }, "checksum does not hold", true,
       ": checksum: does not match ("},
      {"the file cut short", [&](auto* f) { f->resize(n - 20); }, "runs past the end", false},
      {"SectionCount 0", [&](auto* f) { (*f)[kCount] = 0; }, "SectionCount is 0", false},
      {"SectionCount 251", [&](auto* f) { (*f)[kCount] = 251; }, "at most 250", false},
      {"a block past the end",
       [&](auto* f) { (*f)[table + format::kRecordBlockPosition + 3] = 0x7F; },
       "section 1: the block", true},
      {"a block over 50000 bytes",
       [&](auto* f) { (*f)[table + format::kRecordBlockSize + 1] = 0xC4; }, "larger than 50000",
       true},
      {"the table past the end", [&](auto* f) { (*f)[kTable + 2] = 0x10; }, "section table", false},
      {"a file of zeros", [&](auto* f) { f->assign(5000, 0); }, "no stamped DocumentOffset", false},
      {"an empty file", [&](auto* f) { f->clear(); }, "no stamped DocumentOffset", false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the good bytes each time, so the damage of one case does not add to that of
    // another.
    std::vector<uint8_t> f = original;
    c.damage(&f);
    WriteFile(dir_ / "bad", std::string(f.begin(), f.end()));
    Result r = Run({"verify", dir_ / "bad"}, dir_ / "selfdoc");
    EXPECT_EQ(r.code, authoring::kExitError);
    EXPECT_NE(r.out.find(c.verify_says != nullptr ? c.verify_says : c.says), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(": not sound\n"), std::string::npos) << r.out;
    // inspect lists the same problem; extract refuses the file with it, and --force writes what
    // can be read of a file that can be read.
    Result inspect = Run({"inspect", dir_ / "bad"});
    EXPECT_EQ(inspect.code, c.readable ? 0 : authoring::kExitError);
    EXPECT_EQ(inspect.err, "");
    const size_t problem = inspect.out.find("\nproblem: ");
    ASSERT_NE(problem, std::string::npos) << inspect.out;
    // The search starts at the problem line, so that the same words among the fields listed before
    // it do not count.
    EXPECT_NE(inspect.out.find(c.says, problem), std::string::npos) << inspect.out;
    // Section 2 is refused even where its own block is intact: a file with a problem gives no text
    // unless --force is there.
    Result extract = Run({"extract", dir_ / "bad", "--section", "2"});
    EXPECT_EQ(extract.code, authoring::kExitError);
    EXPECT_EQ(extract.out, "");
    EXPECT_EQ(extract.err.rfind("selfdoc: " + (dir_ / "bad") + ": ", 0), 0u) << extract.err;
    EXPECT_NE(extract.err.find(c.says), std::string::npos) << extract.err;
    Result forced = Run({"extract", dir_ / "bad", "--section", "2", "--force"});
    if (c.readable) {
      EXPECT_EQ(forced.code, 0) << forced.err;
      EXPECT_EQ(forced.out, "Use it  well.\nNo line end at the end\n");
      // The warning goes to standard error, so the text on standard output is exactly that of the
      // undamaged section and can be piped on.
      EXPECT_EQ(forced.err.rfind("selfdoc: warning: " + (dir_ / "bad") + ": is damaged: ", 0), 0u)
          << forced.err;
    } else {
      EXPECT_EQ(forced.code, authoring::kExitError);
      EXPECT_EQ(forced.out, "");
    }
  }
}

// Every byte of the container set to 0 and to FF, and the file cut at every length: the
// readers give an answer each time (under the sanitizers: without reading out of bounds).
TEST_F(SelfdocTest, HostileFilesNeverCrashTheReaders) {
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "intro.txt", dir_ / "usage.txt"}).code, 0);
  ASSERT_EQ(Build({"-o", dir_ / "one", dir_ / "usage.txt"}).code, 0);
  MakeTheFakeStubGenuine();
  // The two files have different layouts, one with a section table and one for a single section,
  // and the readers take a different way through each.
  for (const char* name : {"doc", "one"}) {
    const std::vector<uint8_t> original = ReadBytes(dir_ / name);
    // Each variant with whether the check may still pass: only when no summed byte changed.
    // The document lies past the first summed block, and the byte before the trailer is the
    // only one of it that is not summed.
    std::vector<std::pair<std::vector<uint8_t>, bool>> variants;
    const size_t unsummed = original.size() - 5;
    // The changes begin at 1000, where the document starts; the stub's bytes stay as they are.
    // Each position gives two variants.
    for (size_t at = 1000; at < original.size(); ++at)
      for (uint8_t value : {0x00, 0xFF}) {
        // A byte that already had the value gives a copy equal to the original, for which verify
        // must still succeed, so it is marked as one whose check can hold.
        variants.emplace_back(original, original[at] == value || at == unsummed);
        variants.back().first[at] = value;
      }
    // The lengths tried are 0, 7, 14 and so on, all shorter than the file. A cut file has lost at
    // least its last byte, so its check cannot hold.
    for (size_t length = 0; length < original.size(); length += 7)
      variants.emplace_back(
          std::vector<uint8_t>(original.begin(), original.begin() + static_cast<ptrdiff_t>(length)),
          false);
    const std::string bad = dir_ / "bad";
    for (const auto& [v, sum_kept] : variants) {
      WriteFile(bad, std::string(v.begin(), v.end()));
      Result verify = Run({"verify", bad}, dir_ / "selfdoc");
      // Three kinds are told apart: a changed sum or a cut must fail, an unchanged copy must pass,
      // and for the byte that is not summed nothing is asked of the exit code, as its new value
      // may or may not be valid.
      if (!sum_kept) {
        EXPECT_EQ(verify.code, authoring::kExitError) << verify.out;
        EXPECT_TRUE(verify.out.ends_with(": not sound\n")) << verify.out;
      } else if (v == original) {
        EXPECT_EQ(verify.code, 0) << verify.out;
      }
      // inspect says why it cannot show the whole file; extract gives text or one message.
      Result inspect = Run({"inspect", bad});
      EXPECT_EQ(inspect.err, "");
      if (inspect.code != 0) {
        EXPECT_EQ(inspect.code, authoring::kExitError);
        EXPECT_NE(inspect.out.find("\nproblem: "), std::string::npos) << inspect.out;
      }
      // The one-section file has no section 2, so for its variants this goes through the refusal;
      // the text itself is reached with the other file.
      Result extract = Run({"extract", bad, "--section", "2"});
      if (extract.code == 0) {
        // The two commands must agree on what is readable: extract may be stricter than inspect,
        // never more lenient.
        EXPECT_EQ(inspect.code, 0) << "extract read what inspect could not";
        EXPECT_EQ(extract.err, "");
      } else {
        EXPECT_EQ(extract.code, authoring::kExitError);
        EXPECT_EQ(extract.out, "");
        EXPECT_EQ(extract.err.rfind("selfdoc: " + bad + ": ", 0), 0u) << extract.err;
        // The first line end is also the last character, so the message is one line, whatever the
        // damaged bytes were.
        EXPECT_EQ(extract.err.find('\n'), extract.err.size() - 1) << extract.err;
      }
    }
  }
}

TEST_F(SelfdocTest, OneSectionDamage) {
  ASSERT_EQ(Build({"-o", dir_ / "doc", dir_ / "intro.txt"}).code, 0);
  std::vector<uint8_t> f = ReadBytes(dir_ / "doc");
  // The single-section layout has no table, so a cut at this place leaves a file without room for
  // its block, and the reader must notice that before it reads one.
  f.resize(1000 + format::kOneSectionOverhead - 2);  // shorter than DocumentOffset + 72
  WriteFile(dir_ / "bad", std::string(f.begin(), f.end()));
  Result r = Run({"verify", dir_ / "bad"});
  EXPECT_EQ(r.code, authoring::kExitError);
  EXPECT_NE(r.out.find("file ends before the block"), std::string::npos) << r.out;
  Result e = Run({"extract", dir_ / "bad"});
  EXPECT_EQ(e.code, authoring::kExitError);
  EXPECT_EQ(e.err.rfind("selfdoc: " + (dir_ / "bad") + ": ", 0), 0u) << e.err;
}

// Built by the tool, read by the viewer's reader and decoder on the headless backend.
TEST_F(SelfdocTest, RoundTripThroughTheViewersReader) {
  WriteFile(dir_ / "glyphs.txt", "caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x91\n\n\tend\n");
  std::string wide =
      "A line that is much wider than the screen, so that the tool has to wrap it "
      "at a blank.\n";
  WriteFile(dir_ / "wide.txt", wide);
  ASSERT_EQ(Build({"-o", dir_ / "doc", "--title", "Round trip", dir_ / "intro.txt",
                   dir_ / "usage.txt", dir_ / "glyphs.txt", dir_ / "wide.txt"})
                .code,
            0);
  // The stored form, in code page 437: the tab before "end" fills 8 columns, and the empty line is
  // kept. The wide line breaks after 79 columns, since " blank." would bring it to 86, and the
  // blank at the break is dropped.
  const std::vector<std::vector<std::string>> expected = {
      {"Welcome.", "Second line."},
      {"Use it  well.", "No line end at the end"},
      {"caf\x82 \xC4\xB0", "", "        end"},
      {"A line that is much wider than the screen, so that the tool has to wrap it at a", "blank."},
  };
  // The backend is set up before the program runs on it. The running program is the test and not a
  // stamped stub, so the offset that a stub carries is set by hand to the size of the fake one.
  headless::Reset();
  headless::SetProgramPath(dir_ / "doc");
  startup::DocumentOffset = 1000;
  std::vector<std::vector<std::string>> sections;
  std::string title;
  // The calls follow an order: the document is opened, each section is made current, read, decoded
  // and released before the next, and the document is closed last. The results are collected
  // outside and compared only after the program has ended.
  int code = headless::RunProgram([&] {
    startup::OpenDocument();
    // The title is copied with its length, as it is stored with one instead of a closing zero
    // byte.
    title.assign(reinterpret_cast<const char*>(startup::DocumentTitle.chars),
                 startup::DocumentTitle.length);
    for (int i = 1; i <= startup::SectionCount; ++i) {
      startup::MakeSectionCurrent(i);
      startup::ReadSectionBlock();
      decode::AllocateLineTable();
      std::vector<uint8_t> block(startup::BlockLength);
      // An empty block is not copied, because data() of an empty vector may be null.
      if (!block.empty()) startup::CopySectionBlock(0, block.data(), startup::BlockLength);
      decode::DecodeSection(block.data(), startup::BlockLength, startup::CurrentSymbols());
      // The compressed block can go as soon as it is decoded; the lines are read from the line
      // table, which stays until they have been copied.
      startup::ReleaseSectionBlock();
      std::vector<std::string> lines;
      for (int k = 1; k <= decode::LineCount; ++k) {
        platform::TextView v = decode::Line(k);
        // The view only points at the characters, so they are copied into a string before the line
        // table is released.
        lines.emplace_back(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
      }
      sections.push_back(lines);
      decode::ReleaseLineTable();
      startup::ReleaseCurrentSection();
    }
    startup::CloseDocument();
  });
  // If the program ended with an error, the comparisons below would only show missing sections, so
  // the test stops here with the text the program gave as its reason.
  ASSERT_EQ(code, 0) << headless::ErrorOutput();
  EXPECT_EQ(title, "Round trip");
  EXPECT_EQ(sections, expected);
}

}  // namespace
