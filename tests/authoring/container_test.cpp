// tests/authoring/container_test.cpp - document files built by the tool against bytes laid out
// by hand, the checksum rule, and the stub's offset stamp.
#include "authoring/container.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring::Bytes;
using authoring_test::FakeStub;
using authoring_test::ReadBytes;
using authoring_test::SumByTheRule;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using authoring_test::WriteStub;

int Selfdoc(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = authoring::RunSelfdoc(args, out, err, "/nonexistent/selfdoc");
  EXPECT_EQ(code, 0) << err.str();
  return code;
}

void Append(Bytes* b, std::initializer_list<int> bytes) {
  for (int x : bytes)
    b->push_back(static_cast<uint8_t>(x));
}

void AppendField(Bytes* b, const std::string& text, size_t field) {
  b->push_back(static_cast<uint8_t>(text.size()));
  b->insert(b->end(), text.begin(), text.end());
  b->resize(b->size() + field - 1 - text.size(), 0);
}

TEST(DocumentFile, OneSectionByHand) {
  TempDir dir;
  WriteStub(dir / "stub");
  WriteFile(dir / "note.txt", "bad\n");
  Selfdoc({"build", "-o", dir / "doc", "--stub", dir / "stub", "note=" + (dir / "note.txt")});

  // "bad" and its line end: all four bytes once, so the table is them in byte order, then the
  // unused bytes 0 to 10; b a d <end> are nibbles 1 0 2 3.
  Bytes expected = FakeStub();
  Append(&expected, {1});
  AppendField(&expected, "note", 41);
  Append(&expected, {'a', 'b', 'd', 234, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Append(&expected, {0x2C, 0x04, 0, 0});  // BlockPosition 1068 = 1000 + 68
  Append(&expected, {2, 0});              // BlockSize
  Append(&expected, {1, 7, 1, 0, 7});     // PrintEnabled, TextColors, StatusColors
  Append(&expected, {0x10, 0x23});        // the block, up to the trailer; no filler
  // Sum: marker 1591 + stamp E8 03 = 1826; the last block (557 to 1068) holds the stub's zeros,
  // the count and record (1093) and the block's first byte 0x10; 0x23 at N - 5 is not summed.
  const uint32_t sum = 1591 + 0xE8 + 0x03 + 1093 + 0x10;
  ASSERT_EQ(sum, 0xB77u);
  Append(&expected, {0x77, 0x0B, 0, 0});
  EXPECT_EQ(ReadBytes(dir / "doc"), expected);
}

TEST(DocumentFile, TwoSectionsByHand) {
  TempDir dir;
  WriteStub(dir / "stub");
  WriteFile(dir / "a.txt", "ab\n");
  WriteFile(dir / "b.txt", "b");  // no line end: still a line
  Selfdoc({"build", "-o", dir / "doc", "--stub", dir / "stub", "--title", "T", dir / "a.txt",
           dir / "b.txt"});

  Bytes expected = FakeStub();
  Append(&expected, {2, 0x32, 0x04, 0, 0});  // SectionCount, TablePosition 1074
  AppendField(&expected, "T", 61);
  Append(&expected, {15, 1, 7, 1, 176});  // the default colours and backdrop
  // Section a: a b <end> = nibbles 0 1 2, padded with a lone escape. Section b: b <end> = 0 1.
  Append(&expected, {0x01, 0x2F});  // at 1071
  Append(&expected, {0x01});        // at 1073
  AppendField(&expected, "A", 41);  // the table, at 1074; titles from the file names
  Append(&expected, {'a', 'b', 234, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Append(&expected, {0x2F, 0x04, 0, 0, 2, 0, 1, 7, 1, 0, 7});
  AppendField(&expected, "B", 41);
  Append(&expected, {'b', 234, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Append(&expected, {0x31, 0x04, 0, 0, 1, 0, 1, 7, 1, 0, 7});
  Append(&expected, {0});  // the filler byte
  ASSERT_EQ(expected.size(), 1209u);
  Append(&expected, {0, 0, 0, 0});
  uint32_t sum = SumByTheRule(expected);
  for (int i = 0; i < 4; ++i)
    expected[1209 + i] = static_cast<uint8_t>(sum >> (8 * i));
  EXPECT_EQ(ReadBytes(dir / "doc"), expected);
}

TEST(OffsetStamp, WritesTheFileSizeBehindTheMarker) {
  Bytes stub = FakeStub();
  stub[16] = stub[17] = 0;  // as linked: 0
  stub.resize(70000, 0x55);
  authoring::StampOffset(&stub, "stub");
  EXPECT_EQ(stub[16], 70000 & 0xFF);
  EXPECT_EQ(stub[17], (70000 >> 8) & 0xFF);
  EXPECT_EQ(stub[18], 70000 >> 16);
  EXPECT_EQ(stub[19], 0);
}

TEST(OffsetStamp, RefusesAFileWithoutOneMarker) {
  Bytes none(2000, 0);
  EXPECT_THROW(authoring::StampOffset(&none, "x"), authoring::Error);
  Bytes twice = FakeStub();
  Bytes again = FakeStub();
  twice.insert(twice.end(), again.begin(), again.end());
  EXPECT_THROW(authoring::StampOffset(&twice, "x"), authoring::Error);
}

}  // namespace
