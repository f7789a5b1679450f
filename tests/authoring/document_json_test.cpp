// tests/authoring/document_json_test.cpp - `selfdoc inspect --json`: the keys scripts rely on.
#include "authoring/document_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "authoring/cli.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

// Runs the tool in this process and parses all it wrote to standard output as one JSON text. The
// parser throws on empty output and on anything after the object, so a stray line of output fails
// the test that called this. The exit code goes back through code for the caller to judge; the
// error text is dropped.
nlohmann::json Inspect(const std::vector<std::string>& args, int* code) {
  std::ostringstream out, err;
  *code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
  return nlohmann::json::parse(out.str());
}

TEST(InspectJson, OneObjectWithTheDocumentAndEachSection) {
  TempDir dir;
  WriteStub(dir / "stub");
  WriteFile(dir / "a.txt", "one\ntwo\n");
  WriteFile(dir / "b.txt", "three\n");
  std::ostringstream out, err;
  ASSERT_EQ(authoring::RunSelfdoc(
                {"build", "--stub", dir / "stub", "-o", dir / "doc", "--title", "Caf\xC3\xA9 guide",
                 "--text-colors", "yellow on blue", "--status-colors", "0,3", "--print", "off",
                 "Start=" + (dir / "a.txt"), dir / "b.txt"},
                out, err, "/nonexistent/selfdoc"),
            0)
      << err.str();
  int code = -1;
  nlohmann::json j = Inspect({"inspect", "--json", dir / "doc"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(j["title"], "Caf\xC3\xA9 guide");
  EXPECT_EQ(j["stub_size"], 1000);
  EXPECT_EQ(j["target"], "unknown");  // the fake stub is no program
  EXPECT_EQ(j["checksum_ok"], true);
  EXPECT_EQ(j["section_count"], 2);
  ASSERT_EQ(j["sections"].size(), 2u);
  const nlohmann::json& first = j["sections"][0];
  EXPECT_EQ(first["title"], "Start");
  EXPECT_EQ(first["lines"], 2);
  EXPECT_EQ(first["print"], false);
  // A colour pair comes out as numbers however it was given: the names yellow on blue become 14
  // and 1, and the plain 0,3 below stays 0 and 3.
  EXPECT_EQ(first["text_colors"], (nlohmann::json{{"fg", 14}, {"bg", 1}}));
  EXPECT_EQ(first["status_colors"], (nlohmann::json{{"fg", 0}, {"bg", 3}}));
  // The second text was given without a title, so its file name supplies one: b.txt becomes B.
  EXPECT_EQ(j["sections"][1]["title"], "B");
  EXPECT_EQ(j["sections"][1]["lines"], 1);
  EXPECT_EQ(j["problems"], nlohmann::json::array());

  // A damaged checksum is reported, still as one object.
  std::vector<uint8_t> bytes = authoring_test::ReadBytes(dir / "doc");
  // The stored checksum is the last four bytes of the file, so this flips one bit of the stored
  // sum and leaves every summed byte as it was.
  bytes.back() ^= 1;
  WriteFile(dir / "bad", std::string(bytes.begin(), bytes.end()));
  j = Inspect({"inspect", "--json", dir / "bad"}, &code);
  EXPECT_EQ(j["checksum_ok"], false);
}

TEST(InspectJson, TheTargetComesFromTheStubsFirstBytes) {
  authoring::Bytes elf(64, 0);
  // Byte 18 is the low byte of the machine field in a little-endian ELF header: 62 stands for
  // x86-64 and 183, set below, for AArch64.
  elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F', elf[18] = 62;
  EXPECT_EQ(authoring::StubTarget(elf, 64), "linux-x86_64");
  elf[18] = 183;
  EXPECT_EQ(authoring::StubTarget(elf, 64), "linux-aarch64");
  authoring::Bytes mz(64, 0);
  mz[0] = 'M', mz[1] = 'Z';
  EXPECT_EQ(authoring::StubTarget(mz, 64), "dos");
}

}  // namespace
