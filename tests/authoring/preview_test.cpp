// tests/authoring/preview_test.cpp - selfdoc preview: the key script, the screens the document's
// own viewer shows for it, and the formats they are written in.
#include "authoring/preview.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

// One script and the keys it must give. A typed list that is not empty must be as long as codes,
// because the test reads it by the same index.
struct ScriptCase {
  const char* script;
  std::vector<uint8_t> codes;
  std::vector<bool> typed;  // empty: none typed
};

// Named keys such as Down have the PC scan code plus 128: Down is 80 + 128 = 208 and F1 is 59 +
// 128 = 187. An accented e is 130 in code page 437, in the same range as those and the mouse
// codes, and it is the one key marked typed. Names depend on case and quotes: down and 'Down x'
// are spelled out letter by letter.
const ScriptCase kScripts[] = {
    {"Down PgDn f word Enter F1", {208, 209, 'f', 'w', 'o', 'r', 'd', 13, 187}, {}},
    {"  Up\tEsc\nHome End Left Right PgUp", {200, 27, 199, 207, 203, 205, 201}, {}},
    {"Alt-P Alt-D Ctrl-U F10 Space Tab Backspace", {153, 160, 21, 196, 32, 9, 8}, {}},
    {"MouseUp MouseDown RightButton LeftButton", {128, 129, 132, 133}, {}},
    {"'Down x' \"F1\"", {'D', 'o', 'w', 'n', ' ', 'x', 'F', '1'}, {}},
    {"caf\u00E9 down",
     {'c', 'a', 'f', 130, 'd', 'o', 'w', 'n'},
     {false, false, false, true, false, false, false, false}},
    {"", {}, {}},
};

TEST(ParseKeyScript, NamesAndTypedCharacters) {
  for (const ScriptCase& c : kScripts) {
    SCOPED_TRACE(c.script);
    const std::vector<authoring::ScriptKey> keys = authoring::ParseKeyScript(c.script);
    // Fatal, since the loop below indexes codes by the number of keys parsed.
    ASSERT_EQ(keys.size(), c.codes.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].code, c.codes[i]) << i;
      // The test for an empty list comes first and keeps typed[i] from being read where there is
      // none.
      EXPECT_EQ(keys[i].typed, !c.typed.empty() && c.typed[i]) << i;
    }
  }
}

TEST(ParseKeyScript, RefusesWhatCannotBeTyped) {
  // A quote that is never closed, and the euro sign, which code page 437 does not have.
  for (const char* script : {"'open", "price \u20AC5"}) {
    SCOPED_TRACE(script);
    EXPECT_THROW(authoring::ParseKeyScript(script), authoring::Error);
  }
}

class PreviewTest : public ::testing::Test {
 protected:
  // Thirty lines are more than the 24 text rows of a screen, so the viewer has something to
  // scroll. The ASSERT at the end keeps a test from running on a document that was not built.
  void SetUp() override {
    WriteStub(dir_ / "stub");
    std::string text;
    for (int i = 1; i <= 30; ++i)
      text += "Line " + std::to_string(i) + " of the text\n";
    WriteFile(dir_ / "text.txt", text);
    ASSERT_EQ(Run({"build", "--stub", dir_ / "stub", "-o", doc_, dir_ / "text.txt"}).code, 0);
  }
  struct Result {
    int code;
    std::string out;
    std::string err;
  };
  // The tool's path leads nowhere, so nothing can be found beside it; that is why SetUp names its
  // stub with --stub.
  static Result Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
    return {code, out.str(), err.str()};
  }
  // The viewer's screen with line top on row 1, printing on, the counter top/30.
  static std::string ViewerScreen(int top) {
    // Makes 24 text rows and the status row. The top line may be 1 to 7: from 7 the last row is 7
    // + 23 = 30, the end of the text.
    std::string screen;
    for (int line = top; line < top + 24; ++line)
      screen += "Line " + std::to_string(line) + " of the text\n";
    std::string status =
        " Top=        \u2191 \u2193 PgDn  PgUp -Scroll <Q>uit <F>ind <N>ext <G>oto <M>ore  F1-Help";
    const std::string counter = std::to_string(top) + "/30";
    // Replaces as many blanks as the counter has characters, so the rest of the row stays in its
    // columns. Position 6 leaves one blank after the equals sign and comes before the arrows,
    // which take several bytes each in UTF-8.
    status.replace(6, counter.size(), counter);
    return screen + status + "\n";
  }

  TempDir dir_;
  // Must stay below dir_: members are initialized in the order of declaration, and this one uses
  // dir_.
  std::string doc_ = dir_ / "doc";
};

TEST_F(PreviewTest, TheScreenAfterEachKeyAsText) {
  Result r = Run({"preview", doc_, "--keys", "Down End"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "--- screen 0 (the first)\n" + ViewerScreen(1) + "--- screen 1 (after Down)\n" +
                       ViewerScreen(2) + "--- screen 2 (after End)\n" + ViewerScreen(7));
  EXPECT_EQ(r.err, "");

  // With --screen the one screen is written without its heading line.
  r = Run({"preview", doc_, "--keys", "Down End", "--screen", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, ViewerScreen(2));
}

TEST_F(PreviewTest, KeysFromAFileAndAPromptTyped) {
  // The script holds four keys: g, 1, 2 and Enter. Screen 2 therefore follows the first digit and
  // screen 4 follows Enter.
  WriteFile(dir_ / "keys", "g\n'12'\nEnter\n");
  const Result r = Run({"preview", doc_, "--keys-file", dir_ / "keys", "--screen", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  // After g and "1": the prompt on row 25 with the digit typed, the page unchanged.
  std::string wanted = ViewerScreen(1);
  const size_t status = wanted.rfind(" Top=");
  wanted.replace(status, 12, "Line # 1    ");
  EXPECT_EQ(r.out, wanted);
  EXPECT_EQ(Run({"preview", doc_, "--keys-file", dir_ / "keys", "--screen", "4"}).out,
            ViewerScreen(7));
}

TEST_F(PreviewTest, ADocumentThatEndsLeavesTheOtherKeysUnused) {
  const Result r = Run({"preview", doc_, "--keys", "q Down"});
  ASSERT_EQ(r.code, 0);
  // After q the screen is blank, written as 25 empty rows. The unused Down is reported on the
  // error stream only, and the exit code stays 0.
  EXPECT_EQ(r.out, "--- screen 0 (the first)\n" + ViewerScreen(1) + "--- screen 1 (after q)\n" +
                       std::string(25, '\n'));
  EXPECT_EQ(r.err,
            "selfdoc: preview: the document ended after key 1; the other 1 key(s) were "
            "not used\n");
}

TEST_F(PreviewTest, ADamagedDocumentPreviewsItsWarning) {
  std::vector<uint8_t> bytes = authoring_test::ReadBytes(doc_);
  bytes[100] ^= 0x20;  // inside the first 512 bytes, which the self-check sums
  WriteFile(doc_, std::string(bytes.begin(), bytes.end()));
  const Result r = Run({"preview", doc_});
  // The preview succeeds although the document is damaged: what the viewer would show for it, here
  // the warning, is the result asked for.
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream rows(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[9], std::string(9, ' ') + "\u2551   doc has failed the self-verification test!!" +
                          std::string(13, ' ') + "\u2551");
}

TEST_F(PreviewTest, RefusesAScreenThatIsNotThere) {
  // One key gives screens 0 and 1, so 2 is the first number past the end.
  const Result r = Run({"preview", doc_, "--keys", "Down", "--screen", "2"});
  EXPECT_EQ(r.code, authoring::kExitError);
  EXPECT_EQ(r.err, "selfdoc: --screen 2: the preview has screens 0 to 1\n");
}

// A screen of blanks in 7 on 1 with "A&" in yellow on red at the top left.
authoring::PreviewScreen SmallScreen() {
  // An attribute has the background in its high four bits and the foreground in the low ones: 0x17
  // is 7 on 1, and 0x4E is 14 on 4. A row has 80 cells, so index 80 is the first cell of row 2.
  authoring::PreviewScreen s;
  s.chars.fill(' ');
  s.attrs.fill(0x17);
  s.chars[0] = 'A';
  s.chars[1] = '&';
  s.attrs[0] = s.attrs[1] = 0x4E;
  s.chars[80] = 0xC4;  // ─ on row 2
  return s;
}

TEST(PreviewFormats, TextAnsiAndSvgOfOneScreen) {
  const authoring::PreviewScreen s = SmallScreen();
  // The text form drops the blanks at the end of a row but keeps all 25 rows: two with characters
  // and 23 empty ones.
  EXPECT_EQ(authoring::ScreenText(s), "A&\n\u2500\n" + std::string(23, '\n'));

  const std::string ansi = authoring::ScreenAnsi(s);
  // ANSI keeps the blanks, since their background shows: 2 + 78 cells. It also numbers colors
  // differently, with red and blue changing places: PC background 4 becomes 41 and 1 becomes 44.
  EXPECT_EQ(ansi.substr(0, ansi.find('\n') + 1),
            "\x1b[0;93;41mA&\x1b[0;37;44m" + std::string(78, ' ') + "\x1b[0m\n");

  const std::string svg = authoring::ScreenSvg(s);
  // A cell is 10 by 20 units, so 80 by 25 cells give 800 by 500. Neighbouring cells of one color
  // share a rectangle: 2 cells are 20 wide and the other 78 are 780. The ampersand must be
  // escaped, or the SVG would not be well-formed XML.
  for (const char* wanted : {
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\"",
           "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#AA0000\"/>",
           "<rect x=\"20\" y=\"0\" width=\"780\" height=\"20\" fill=\"#0000AA\"/>",
           "<text x=\"0\" y=\"16\" textLength=\"20\" lengthAdjust=\"spacingAndGlyphs\" "
           "fill=\"#FFFF55\">A&amp;</text>",
           "fill=\"#AAAAAA\">\u2500",
           "</svg>\n",
       }) {
    EXPECT_NE(svg.find(wanted), std::string::npos) << wanted;
  }
}

}  // namespace
