// tests/authoring/stub_hashes_test.cpp - the table of genuine stubs: what a stamp records in it,
// how it is read, and a stub's name for itself.
#include "authoring/stub_hashes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "authoring/error.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::TempDir;
using authoring_test::WriteFile;

// A stub of 1000 bytes whose identity, behind the stamp, is the text given.
authoring::Bytes StubNamed(const std::string& identity, uint8_t filler = 0) {
  // The first 20 bytes, the marker and the four-byte stamp at offset 16, stay as FakeStub made
  // them. Everything behind them is rewritten, so the identity may take at most 979 bytes beside
  // its zero. A different filler gives a stub with the same name but another hash.
  authoring::Bytes stub = authoring_test::FakeStub();
  std::fill(stub.begin() + 20, stub.end(), filler);
  std::memcpy(stub.data() + 20, identity.data(), identity.size());
  // The zero ends the name. With a filler such as 7, the bytes that follow would otherwise run on
  // from it.
  stub[20 + identity.size()] = 0;
  return stub;
}

// Hashes the whole stub, stamp and filler included, to give the value expected in the table.
std::string Hash(const authoring::Bytes& b) {
  return authoring::Sha256Hex(b.data(), b.size());
}

// A null pointer goes with length 0 here, so the empty input must be hashed without reading from
// it.
TEST(Sha256Hex, KnownDigests) {
  EXPECT_EQ(authoring::Sha256Hex(nullptr, 0),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string abc = "abc";
  EXPECT_EQ(authoring::Sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), 3),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ReadStubIdentity, TheNameBehindTheStamp) {
  authoring::StubIdentity id =
      authoring::ReadStubIdentity(StubNamed("selfdoc-viewer 0.1.0 dos"), 16);
  EXPECT_TRUE(id.present);
  EXPECT_EQ(id.version, "0.1.0");
  EXPECT_EQ(id.target, "dos");
  // In turn: no name, no target, another program's name, a word too many, and a control character
  // inside the target.
  for (const char* bad : {"", "selfdoc-viewer 0.1.0", "other 0.1.0 dos",
                          "selfdoc-viewer 0.1.0 dos extra", "selfdoc-viewer 0.1.0 d\x1bs"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(authoring::ReadStubIdentity(StubNamed(bad), 16).present);
  }
}

// Each stamp adds its stub's line; a stub stamped again replaces its own line only.
TEST(RecordStubHash, OneLineForEachTargetAndFile) {
  // No stub is written to disk. The bytes are passed in, and the path supplies the file name
  // without its folder, as the last check shows.
  TempDir dir;
  const authoring::Bytes x86 = StubNamed("selfdoc-viewer 0.1.0 linux-x86_64");
  const authoring::Bytes arm = StubNamed("selfdoc-viewer 0.1.0 linux-aarch64");
  const authoring::Bytes x86_again = StubNamed("selfdoc-viewer 0.1.0 linux-x86_64", 7);
  authoring::RecordStubHash(dir / "selfdoc-viewer", x86, "");
  authoring::RecordStubHash(dir / "arm/selfdoc-viewer", arm, dir / "selfdoc-stubs.sha256");
  // Same target and file as the first call, so its line gives way to this one. The arm stub has
  // the same file name too, and only its target keeps its line apart.
  authoring::RecordStubHash(dir / "selfdoc-viewer", x86_again, "");
  std::vector<authoring::KnownStub> stubs = authoring::ReadStubHashes(dir / "selfdoc-stubs.sha256");
  // Stops the test if the count is off, because the checks below index both entries. They also fix
  // the order: arm comes first although x86 was recorded before it.
  ASSERT_EQ(stubs.size(), 2u);
  EXPECT_EQ(stubs[0].sha256, Hash(arm));
  EXPECT_EQ(stubs[0].target, "linux-aarch64");
  EXPECT_EQ(stubs[1].sha256, Hash(x86_again));
  EXPECT_EQ(stubs[1].target, "linux-x86_64");
  EXPECT_EQ(stubs[1].version, "0.1.0");
  EXPECT_EQ(stubs[1].file, "selfdoc-viewer");
}

TEST(ReadStubHashes, RefusesALineThatIsNoStubs) {
  TempDir dir;
  const std::string good = std::string(64, 'a') + " dos 0.1.0 SELFDOC.EXE\n";
  WriteFile(dir / "t", "# comment\n" + good + std::string(63, 'a') + " dos 0.1.0 X\n");
  try {
    authoring::ReadStubHashes(dir / "t");
    ADD_FAILURE() << "the short hash was taken";
  } catch (const authoring::Error& e) {
    EXPECT_EQ(std::string(e.what()), dir / "t" + ":3: not a line of SHA256 TARGET VERSION FILE");
  }
  // WriteFile truncates, so only the good line is left. Its being read shows that the short hash
  // alone caused the refusal.
  WriteFile(dir / "t", good);
  EXPECT_EQ(authoring::ReadStubHashes(dir / "t").size(), 1u);
}

}  // namespace
