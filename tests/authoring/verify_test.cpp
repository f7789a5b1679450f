// tests/authoring/verify_test.cpp - verify's verdicts on documents made from the build's own
// viewer stub: genuine, a changed stub byte, a changed text byte, and a script that carries a
// container.
#include "authoring/verify.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;

const std::string kBuild = SELFDOC_BUILD_DIR;
const std::string kStub = kBuild + "/selfdoc-viewer";
const std::string kTool = kBuild + "/selfdoc";
constexpr const char* kUnknown =
    "program part: the program part is not a selfdoc viewer this tool knows: do not run it";

// What the build's stub must call itself: this version on this machine's Linux.
std::string GenuineVerdict() {
  utsname u{};
  uname(&u);
  return std::string("program part: genuine selfdoc viewer 0.1.0 (linux-") + u.machine + ")";
}

struct Report {
  int code;
  std::string out;
};

Report Verify(const std::string& path, bool json = false) {
  std::ostringstream out, err;
  std::vector<std::string> args = {"verify", path};
  if (json) args.push_back("--json");
  int code = authoring::RunSelfdoc(args, out, err, kTool);
  return {code, out.str() + err.str()};
}

bool Has(const Report& r, const std::string& text) {
  return r.out.find(text) != std::string::npos;
}

class VerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Long enough that its middle lies outside both of the checksum's blocks.
    std::string text;
    for (int i = 1; i <= 300; ++i)
      text += "Line " + std::to_string(i) + " of a text that is long enough.\n";
    WriteFile(dir_ / "text.txt", text);
    std::ostringstream out, err;
    ASSERT_EQ(
        authoring::RunSelfdoc({"build", "--stub", kStub, "-o", dir_ / "doc", dir_ / "text.txt"},
                              out, err, kTool),
        0)
        << err.str();
    doc_ = ReadBytes(dir_ / "doc");
    stub_size_ = ReadBytes(kStub).size();
  }
  std::string Damaged(size_t at) {
    std::vector<uint8_t> f = doc_;
    f[at] ^= 0x20;
    WriteFile(dir_ / "bad", std::string(f.begin(), f.end()));
    return dir_ / "bad";
  }

  TempDir dir_;
  std::vector<uint8_t> doc_;
  size_t stub_size_ = 0;
};

TEST_F(VerifyTest, AGenuineDocument) {
  Report r = Verify(dir_ / "doc");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(
      Has(r, ": structure: sound (1 section at DocumentOffset " + std::to_string(stub_size_)))
      << r.out;
  EXPECT_TRUE(Has(r, ": text: every section decodes to its end (300 lines)\n")) << r.out;
  EXPECT_TRUE(Has(r, "it covers only the first and last 512 bytes of the file")) << r.out;
  EXPECT_TRUE(Has(r, ": " + GenuineVerdict() + "\n")) << r.out;
  EXPECT_TRUE(Has(r, ": sound (")) << r.out;
}

// A byte of the viewer's code between the checksum's blocks: the checksum holds, the hash not.
TEST_F(VerifyTest, AChangedStubByte) {
  Report r = Verify(Damaged(stub_size_ / 2));
  EXPECT_EQ(r.code, authoring::kExitError) << r.out;
  EXPECT_TRUE(Has(r, ": checksum: holds")) << r.out;
  EXPECT_TRUE(Has(r, kUnknown)) << r.out;
  EXPECT_TRUE(Has(r, "it claims to be selfdoc viewer 0.1.0")) << r.out;
  EXPECT_TRUE(Has(r, ": not sound\n")) << r.out;
}

// The text is not covered by the hash of the program part: in the checksum's last block a
// change is found; between the blocks only the structure is checked, as the report says.
TEST_F(VerifyTest, AChangedTextByte) {
  Report end = Verify(Damaged(doc_.size() - 100));
  EXPECT_EQ(end.code, authoring::kExitError) << end.out;
  // Only the checksum's blocks changed: the checksum does not match, the structure is sound.
  EXPECT_TRUE(Has(end, ": checksum: does not match (the trailer says 0x")) << end.out;
  EXPECT_TRUE(Has(end, ": structure: sound (")) << end.out;
  EXPECT_FALSE(Has(end, "structure: not sound")) << end.out;
  EXPECT_FALSE(Has(end, ": problem: ")) << end.out;
  EXPECT_TRUE(Has(end, GenuineVerdict())) << end.out;
  EXPECT_TRUE(Has(end, ": not sound\n")) << end.out;

  const size_t middle = stub_size_ + 68 + (doc_.size() - stub_size_ - 72) / 2;
  ASSERT_LT(middle, doc_.size() - 517);
  Report between = Verify(Damaged(middle));
  EXPECT_TRUE(Has(between, ": checksum: holds")) << between.out;
  EXPECT_TRUE(Has(between,
                  "a change elsewhere, in the viewer's code or in a section's text, "
                  "leaves it holding"))
      << between.out;
  EXPECT_TRUE(Has(between, GenuineVerdict())) << between.out;
  EXPECT_TRUE(Has(between, "no check covers the text between the checksum's blocks"))
      << between.out;
}

// A shell script that carries the marker, a stamp of its size and a valid container: the
// viewer would never run, the script would.
TEST_F(VerifyTest, AScriptWithAContainerAppended) {
  std::string script = "#!/bin/sh\necho 'not a viewer'\nexit 0\n";
  std::vector<uint8_t> stub = authoring_test::FakeStub();
  std::string fake(stub.begin(), stub.end());
  script += fake.substr(0, 20);
  script.resize(1000, '#');
  script[script.size() - 1] = '\n';
  const uint32_t size = static_cast<uint32_t>(script.size());
  for (int i = 0; i < 4; ++i)
    script[script.find("offset\x1a") + 7 + i] = static_cast<char>(size >> (8 * i));
  WriteFile(dir_ / "script", script);
  std::ostringstream out, err;
  ASSERT_EQ(authoring::RunSelfdoc(
                {"build", "--stub", dir_ / "script", "-o", dir_ / "doc.sh", dir_ / "text.txt"}, out,
                err, kTool),
            0)
      << err.str();
  Report r = Verify(dir_ / "doc.sh");
  EXPECT_EQ(r.code, authoring::kExitError) << r.out;
  EXPECT_TRUE(Has(r, ": structure: sound")) << r.out;
  EXPECT_TRUE(Has(r, ": checksum: holds")) << r.out;
  EXPECT_TRUE(Has(r, kUnknown)) << r.out;
  EXPECT_FALSE(Has(r, "claims")) << r.out;
  EXPECT_TRUE(Has(r, ": not sound\n")) << r.out;
}

TEST_F(VerifyTest, TheJsonReport) {
  Report good = Verify(dir_ / "doc", true);
  EXPECT_EQ(good.code, 0);
  nlohmann::json j = nlohmann::json::parse(good.out);
  EXPECT_EQ(j["sound"], true);
  EXPECT_EQ(j["structure"]["section_count"], 1);
  EXPECT_EQ(j["sections"][0]["lines"], 300);
  EXPECT_EQ(j["checksum"]["holds"], true);
  EXPECT_EQ(j["checksum"]["covers"], "the first and last 512 bytes only");
  EXPECT_EQ(j["program_part"]["genuine"], true);
  EXPECT_EQ(j["program_part"]["version"], "0.1.0");
  EXPECT_EQ("program part: " + j["verdict"].get<std::string>(), GenuineVerdict());

  Report bad = Verify(Damaged(stub_size_ / 2), true);
  EXPECT_EQ(bad.code, authoring::kExitError);
  j = nlohmann::json::parse(bad.out);
  EXPECT_EQ(j["sound"], false);
  EXPECT_EQ(j["program_part"]["genuine"], false);
  EXPECT_EQ(j["program_part"]["claims"]["version"], "0.1.0");
  EXPECT_EQ("program part: " + j["verdict"].get<std::string>(), kUnknown);
}

}  // namespace
