// tests/authoring/dos_target_test.cpp - selfdoc build --target dos: its stub, limits and names.
#include "authoring/dos_target.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;

// A DOS stub of 1000 bytes as the build leaves it: the MZ header's signature, then the
// stamp's marker and the stamped size 1000.
std::vector<uint8_t> FakeDosStub() {
  std::vector<uint8_t> stub = {'M', 'Z'};
  stub.resize(64, 0);
  // Sixteen marker bytes land at 64 to 79 and the stamp at 80 to 83, low byte first: 0xE8 + 0x03 *
  // 256 = 1000. The stamp must equal the length set by the last resize, because the document's own
  // data begins where the stub ends.
  const std::vector<uint8_t> stamp = {0x89, 's', 'e', 'l', 'f', 'd',  'o',  'c',  '-',  'o',
                                      'f',  'f', 's', 'e', 't', 0x1A, 0xE8, 0x03, 0x00, 0x00};
  stub.insert(stub.end(), stamp.begin(), stamp.end());
  stub.resize(1000, 0);
  return stub;
}

// Gives a test its own folder, laid out as the tool expects to find it: the tool's file with both
// stubs beside it, and one short text to build from. Build runs the tool as if it were started
// from there.
class DosTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool looks for the stub beside its own file.
    WriteFile(dir_ / "selfdoc", "");
    const std::vector<uint8_t> stub = FakeDosStub();
    WriteFile(dir_ / "selfdoc-dos.exe", std::string(stub.begin(), stub.end()));
    // This stub does not start with MZ, so a test can hand it over with --stub to see it refused.
    authoring_test::WriteStub(dir_ / "selfdoc-viewer");
    WriteFile(dir_ / "intro.txt", "Welcome.\n");
  }
  // Puts the build command and the DOS target ahead of the given arguments, so a test passes only
  // what varies. The error text stays in err until the next call replaces it.
  int Build(std::vector<std::string> args) {
    args.insert(args.begin(), {"build", "--target", "dos"});
    std::ostringstream out, err_stream;
    const int code = authoring::RunSelfdoc(args, out, err_stream, dir_ / "selfdoc");
    err = err_stream.str();
    return code;
  }

  TempDir dir_;
  std::string err;
};

TEST_F(DosTargetTest, TakesTheDosStubBesideTheTool) {
  ASSERT_EQ(Build({"-o", dir_ / "MANUAL.EXE", dir_ / "intro.txt"}), 0) << err;
  EXPECT_EQ(err, "");
  const std::vector<uint8_t> file = ReadBytes(dir_ / "MANUAL.EXE");
  const std::vector<uint8_t> stub = FakeDosStub();
  // This has to stay an ASSERT: the std::equal below takes no end for file and reads stub.size()
  // bytes from it, past its end if the file were shorter.
  ASSERT_GT(file.size(), stub.size());
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
}

TEST_F(DosTargetTest, RefusesAStubThatIsNoDosProgram) {
  EXPECT_EQ(
      Build({"--stub", dir_ / "selfdoc-viewer", "-o", dir_ / "MANUAL.EXE", dir_ / "intro.txt"}), 1);
  EXPECT_NE(err.find("no MZ header"), std::string::npos) << err;
}

TEST_F(DosTargetTest, RefusesDocumentsOverTheLimitsNamingThem) {
  std::string long_text;
  // One line more than the 790 a section can hold; the message must name that limit.
  for (int i = 1; i <= 791; ++i)
    long_text += "line " + std::to_string(i) + "\n";
  WriteFile(dir_ / "long.txt", long_text);
  // Split into sections unless told not to, a long text fits; whole it is refused.
  EXPECT_EQ(Build({"--no-split", "-o", dir_ / "LONG.EXE", dir_ / "long.txt"}), 1);
  EXPECT_NE(err.find("790"), std::string::npos) << err;

  std::vector<std::string> many = {"-o", dir_ / "MANY.EXE"};
  // One section more than the limit of 250. Naming the same text again still makes a new section.
  for (int i = 0; i < 251; ++i)
    many.push_back(dir_ / "intro.txt");
  EXPECT_EQ(Build(many), 1);
  EXPECT_NE(err.find("250"), std::string::npos) << err;
}

TEST_F(DosTargetTest, WarnsOfANameDosCannotStart) {
  struct Case {
    const char* name;
    bool warned;
  };
  // Lower case, digits and an underscore pass. TOOLONGNAME has 11 characters where DOS allows 8
  // before the dot, and MANUAL.COM is warned of for its extension, though DOS accepts the name
  // itself.
  const Case cases[] = {
      {"MANUAL.EXE", false}, {"a_1.exe", false},      {"TOOLONGNAME.EXE", true},
      {"MANUAL.COM", true},  {"two words.exe", true}, {"manual", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::DosNameWarning(dir_ / c.name).empty(), !c.warned);
  }
  // The name has 14 characters before the dot, yet the build still returns 0: the name earns a
  // warning, not a refusal.
  ASSERT_EQ(Build({"-o", dir_ / "selfdoc-manual.exe", dir_ / "intro.txt"}), 0) << err;
  EXPECT_NE(err.find("warning"), std::string::npos) << err;
}

TEST_F(DosTargetTest, RefusesAnUnknownTarget) {
  std::ostringstream out, err_stream;
  // Calls the tool directly, since Build would put its own --target dos in front.
  EXPECT_NE(
      authoring::RunSelfdoc({"build", "--target", "vms", "-o", dir_ / "X.EXE", dir_ / "intro.txt"},
                            out, err_stream, dir_ / "selfdoc"),
      0);
}

}  // namespace
