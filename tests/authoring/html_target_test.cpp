// tests/authoring/html_target_test.cpp - selfdoc build --target html: the image inside a page.
#include "authoring/html_target.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;

// The page text up to where the base64 begins. The word script also stands in a paragraph ahead of
// the real element, so a search that settled for its first occurrence would look for the image in
// the wrong place.
const std::string kHead =
    "<!DOCTYPE html>\n<!-- A selfdoc web document: a test page. -->\n<p>script</p>\n"
    "<script id=\"selfdoc-image\" type=\"application/octet-stream\">\n";
// A stub page stops after its base64 without this text; the build writes it behind the finished
// image, and the tests compare it byte for byte.
const std::string kTail = "\n</script>\n</body>\n</html>\n";

// Joins three bytes into one 24-bit number and writes it as four digits of six bits. Bytes lacking
// in the last group count as zero, and their digits become equals signs: a lone 'a' is 0x610000,
// whose first two digits are 24 and 16, giving YQ==.
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0x80 would otherwise widen to a
    // negative number and spoil the bits of its neighbours.
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    // The shift binds tighter than the mask, so this is (v >> 18) & 63.
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

// A web stub as the build leaves it: the page, then a module of 999 bytes (a multiple of 3)
// holding the stamp's marker and the stamped size 999, as base64.
std::string FakeModule() {
  std::string module = "\0asm";
  module.resize(64, 0);
  // The length is given because the stamp ends in zero bytes, at which a plain literal would be
  // cut. Marker 16 and stamp 4 make 20, and 0xE7 + 0x03 * 256 = 999, the length set next.
  module += std::string("\x89selfdoc-offset\x1A\xE7\x03\x00\x00", 20);
  module.resize(999, 'm');
  return module;
}

std::string FakeWebStub() {
  return kHead + Base64(FakeModule());
}

authoring::Bytes BytesOf(const std::string& s) {
  return authoring::Bytes(s.begin(), s.end());
}

// Lays out a folder with the tool's file, the web stub beside it and one text of two lines, so a
// build for the html target finds its stub without --stub.
class HtmlTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "selfdoc", "");
    WriteFile(dir_ / "selfdoc-html.html", FakeWebStub());
    authoring_test::WriteStub(dir_ / "selfdoc-viewer");
    WriteFile(dir_ / "intro.txt", "Welcome.\nSecond line.\n");
  }
  // Keeps both output streams of the latest run; the next call replaces them, so they have to be
  // checked in between.
  int Run(const std::vector<std::string>& args) {
    std::ostringstream out_stream, err_stream;
    const int code = authoring::RunSelfdoc(args, out_stream, err_stream, dir_ / "selfdoc");
    out = out_stream.str();
    err = err_stream.str();
    return code;
  }

  TempDir dir_;
  std::string out, err;
};

TEST_F(HtmlTargetTest, PageIsTheStubThenTheImageAndTheTail) {
  ASSERT_EQ(Run({"build", "--target", "html", "-o", dir_ / "m.html", dir_ / "intro.txt"}), 0)
      << err;
  const std::vector<uint8_t> file = ReadBytes(dir_ / "m.html");
  const std::string page(file.begin(), file.end());
  const std::string stub = FakeWebStub();
  // Guards the subtraction below: on a page shorter than the tail it would wrap round and substr
  // would throw.
  ASSERT_GT(page.size(), stub.size() + kTail.size());
  // Holds only because the module's length divides by 3: 999 bytes become 1332 digits without
  // padding, so the digits of the container follow directly and none of the stub's text changes.
  EXPECT_EQ(page.substr(0, stub.size()), stub);
  EXPECT_EQ(page.substr(page.size() - kTail.size()), kTail);
  // The image: the module, then the container.
  const authoring::Bytes image = authoring::ImageOfPage(file, "m.html");
  EXPECT_EQ(std::string(image.begin(), image.begin() + 999), FakeModule());
  // The container starts right after the module, at the stamped offset, and its first byte is the
  // number of sections.
  EXPECT_EQ(image[999], 1);  // SectionCount
  // The tool reads the page as any document: its text and its checksum.
  ASSERT_EQ(Run({"extract", dir_ / "m.html"}), 0) << err;
  EXPECT_EQ(out, "Welcome.\nSecond line.\n");
  ASSERT_EQ(Run({"inspect", dir_ / "m.html"}), 0) << err;
  EXPECT_NE(out.find("DocumentOffset: 999 (stamped in the stub)"), std::string::npos) << out;
  EXPECT_NE(out.find(": holds"), std::string::npos) << out;
}

TEST_F(HtmlTargetTest, ChangedBase64IsRefusedNotMisread) {
  ASSERT_EQ(Run({"build", "--target", "html", "-o", dir_ / "m.html", dir_ / "intro.txt"}), 0);
  std::vector<uint8_t> file = ReadBytes(dir_ / "m.html");
  const std::string page(file.begin(), file.end());
  // Markup added among the base64, as an edit of the page would.
  const size_t at = page.size() - kTail.size() - 8;
  // The cut lies eight characters ahead of the tail, inside the base64, and the angle brackets put
  // there are not base64 digits. The page has to be refused for that, not decoded with the
  // brackets skipped.
  WriteFile(dir_ / "edited.html", page.substr(0, at) + "<b>" + page.substr(at));
  EXPECT_EQ(Run({"inspect", dir_ / "edited.html"}), 1);
  EXPECT_NE(err.find("not whole base64"), std::string::npos) << err;
}

TEST_F(HtmlTargetTest, WarnsOfANameNoBrowserOpensAsAPage) {
  // The short ending in capitals is accepted in silence. The name without an ending below still
  // builds with code 0 and only draws a warning.
  ASSERT_EQ(Run({"build", "--target", "html", "-o", dir_ / "M.HTM", dir_ / "intro.txt"}), 0);
  EXPECT_EQ(err, "");
  ASSERT_EQ(Run({"build", "--target", "html", "-o", dir_ / "manual", dir_ / "intro.txt"}), 0);
  EXPECT_NE(err.find("warning: '" + std::string(dir_ / "manual") + "' does not end in .html"),
            std::string::npos)
      << err;
}

TEST_F(HtmlTargetTest, RefusesAStubThatIsNoPage) {
  EXPECT_EQ(Run({"build", "--target", "html", "--stub", dir_ / "selfdoc-viewer", "-o",
                 dir_ / "m.html", dir_ / "intro.txt"}),
            1);
  EXPECT_NE(err.find("not a web stub"), std::string::npos) << err;
}

// Images of every length modulo 3 come back whole, padding and all.
TEST(HtmlPage, ImagesOfEveryLengthComeBackWhole) {
  // The stub carries an image of its own, three x, which does not come back below: PageWithImage
  // puts the new image in place of the old one instead of adding to it.
  const authoring::Bytes stub = BytesOf(kHead + Base64(std::string(3, 'x')));
  // Lengths 0 to 4 cover the empty image and both kinds of padding. The last image starts with a
  // zero byte, so it needs its length spelled out, and it has bytes above 127 as well.
  for (const std::string& image : {std::string(""), std::string("a"), std::string("ab"),
                                   std::string("abc"), std::string("\0\xFF\x10\x80", 4)}) {
    const authoring::Bytes page = authoring::PageWithImage(stub, BytesOf(image), "stub");
    EXPECT_TRUE(authoring::IsHtmlPage(page));
    EXPECT_EQ(authoring::ImageOfPage(page, "page"), BytesOf(image)) << image;
  }
  // The stub page without its tail, as stamping leaves it.
  const authoring::Bytes open = authoring::PageWithImage(stub, BytesOf("abcdef"), "stub", false);
  // Six bytes give eight digits and no padding, and without the tail the page ends right there,
  // ready for more base64.
  EXPECT_EQ(std::string(open.begin(), open.end()), kHead + "YWJjZGVm");
  // The first three bytes of the image take four digits, so the page up to that point is the head
  // and four characters more.
  EXPECT_EQ(authoring::PageBytesFor(open, 3), kHead.size() + 4);
  // Being HTML is not enough: a page without the image element does not count as a document.
  EXPECT_FALSE(authoring::IsHtmlPage(BytesOf("<!DOCTYPE html>\n<p>an ordinary page</p>\n")));
}

}  // namespace
