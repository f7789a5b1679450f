// tests/authoring/pc_target_test.cpp - documents for Windows and for any PC: the kinds of
// program, the combined stub's header, its stamps and the names the systems start.
#include "authoring/pc_target.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "authoring/cli.hpp"
#include "authoring/document_json.hpp"
#include "authoring/dos_target.hpp"
#include "tests/authoring/test_files.hpp"

namespace {

using authoring_test::ReadBytes;
using authoring_test::TempDir;
using authoring_test::WriteFile;
using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as the MZ and PE headers do: 0x8664 at 0x84 becomes 64 there and 86
// at 0x85. Nothing checks the range, so at + 1 must lie inside the vector.
void Put16(Bytes* b, size_t at, unsigned v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

unsigned Get16(const Bytes& b, size_t at) {
  // The shift binds tighter than the or, so this is low | (high << 8): the bytes 94 06 read as
  // 0x0694, which is 1684.
  return b[at] | b[at + 1] << 8;
}

uint32_t Get32(const Bytes& b, size_t at) {
  // The top byte is cast before the shift because a uint8_t promotes to a signed int, where a byte
  // of 0x80 or more shifted by 24 would reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The DocumentOffset marker with the stamped size behind it.
void PutStamp(Bytes* b, size_t at, uint32_t size) {
  // The marker is 16 bytes long, so the size stands at at + 16 to at + 19. The tests below skip or
  // change exactly those four bytes, and a different marker length would shift them all.
  const Bytes marker = {0x89, 's', 'e', 'l', 'f', 'd', 'o', 'c',
                        '-',  'o', 'f', 'f', 's', 'e', 't', 0x1A};
  std::copy(marker.begin(), marker.end(), b->begin() + static_cast<std::ptrdiff_t>(at));
  // Lowest byte first: 1208 is 0x4B8 and is written as B8 04 00 00.
  for (int i = 0; i < 4; ++i)
    (*b)[at + 16 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
}

// A Windows stub of 1208 bytes: an MZ header of 4 paragraphs whose e_lfanew leads to the PE
// header at 0x80 (machine x86-64), the stamp at 0x100.
Bytes FakeWindowsStub() {
  // 1208 is 75.5 paragraphs. An MZ header can place its module only on a multiple of 16, so this
  // size forces CombineStubs to pad, which a rounder size would leave untested.
  Bytes b(1208, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put16(&b, 0x08, 4);
  // e_lfanew has four bytes, but 0x80 fits the lowest and the vector starts out as zeros.
  b[0x3C] = 0x80;
  b[0x80] = 'P';
  b[0x81] = 'E';
  Put16(&b, 0x84, 0x8664);
  PutStamp(&b, 0x100, 1208);
  return b;
}

// A DOS stub of 500 bytes as the DOS build makes it: a header of 2 paragraphs, no relocations,
// the stamp at 0x60; every byte of its module is its own position, to be found again.
Bytes FakeDosStub() {
  Bytes b(500, 0);
  // The factor 7 is odd, so any 256 neighbouring positions get 256 different values and a module
  // copied a few bytes off cannot match. The loop runs before the stamp is put in, which would
  // otherwise be overwritten.
  for (size_t i = 32; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>(i * 7);
  b[0] = 'M';
  b[1] = 'Z';
  // The file's length as MZ has it: one page of 512 bytes, of which 500 are used.
  Put16(&b, 0x02, 500);
  Put16(&b, 0x04, 1);
  Put16(&b, 0x08, 2);
  // From here to 0x16 stand the memory demands, SS, SP, IP and CS. The segments count from the
  // start of the loaded module, so they stay right when the module moves within a file. The values
  // differ from one another so that a field copied to the wrong place shows.
  Put16(&b, 0x0A, 0x0FC1);
  Put16(&b, 0x0C, 0x0FC2);
  Put16(&b, 0x0E, 0x001B);
  Put16(&b, 0x10, 0xFFFE);
  Put16(&b, 0x14, 0x0010);
  Put16(&b, 0x16, 0x0000);
  Put16(&b, 0x18, 0x1C);
  PutStamp(&b, 0x60, 500);
  return b;
}

TEST(CombineStubs, TheMzHeaderLoadsTheDosModuleBehindThePeImage) {
  const Bytes windows = FakeWindowsStub();
  const Bytes dos = FakeDosStub();
  const Bytes pc = authoring::CombineStubs(windows, "win", dos, "dos");
  // The Windows program padded to 1216 bytes, then the DOS module (the file from byte 32 on).
  ASSERT_EQ(pc.size(), 1216u + 468u);
  // 1684 bytes are three full pages of 512 and 148 more, so e_cblp is 148 and e_cp counts the part
  // page as the fourth.
  EXPECT_EQ(Get16(pc, 0x02), 1684u % 512);  // e_cblp
  EXPECT_EQ(Get16(pc, 0x04), 4u);           // e_cp
  EXPECT_EQ(Get16(pc, 0x06), 0u);           // no relocations
  // A header of 76 paragraphs covers the whole padded Windows program, so DOS takes all of it for
  // header and loads only the module behind it.
  EXPECT_EQ(Get16(pc, 0x08), 1216u / 16);   // e_cparhdr: the module's offset
  EXPECT_EQ(Get16(pc, 0x0A), 0x0FC1u);
  EXPECT_EQ(Get16(pc, 0x0C), 0x0FC2u);
  EXPECT_EQ(Get16(pc, 0x0E), 0x001Bu);
  EXPECT_EQ(Get16(pc, 0x10), 0xFFFEu);
  EXPECT_EQ(Get16(pc, 0x14), 0x0010u);
  EXPECT_EQ(Get16(pc, 0x16), 0x0000u);
  // Windows finds the PE header through this field, so the rewrite of the MZ fields around it must
  // leave it alone.
  EXPECT_EQ(Get32(pc, 0x3C), 0x80u);  // e_lfanew kept
  // The comparison starts at 0x40, behind the MZ header, whose fields were checked one by one
  // above. ASSERT stops at the first wrong byte instead of reporting hundreds.
  for (size_t i = 0x40; i < windows.size(); ++i) {
    if (i >= 0x100 + 16 && i < 0x100 + 20) continue;  // the stamp, rewritten
    ASSERT_EQ(pc[i], windows[i]) << i;
  }
  for (size_t i = 1208; i < 1216; ++i)
    EXPECT_EQ(pc[i], 0) << i;
  // The DOS stub's own 32 header bytes are not carried over, so its byte i lands at 1216 + i - 32:
  // the marker at 96 moves to 1280.
  for (size_t i = 32; i < dos.size(); ++i) {
    if (i >= 0x60 + 16 && i < 0x60 + 20) continue;  // the stamp, rewritten
    ASSERT_EQ(pc[1216 + i - 32], dos[i]) << i;
  }
  // Both stamps carry the combined size.
  EXPECT_EQ(Get32(pc, 0x100 + 16), 1684u);
  // The second size stands at 1216 + 96 - 32 + 16 = 1296.
  EXPECT_EQ(Get32(pc, 1216 + 0x60 - 32 + 16), 1684u);
}

TEST(CombineStubs, RefusesStubsOfTheWrongKind) {
  Bytes relocated = FakeDosStub();
  // Offset 0x06 is the relocation count. Nothing else differs from the stub that is accepted
  // above, so the refusal can only come from this field.
  Put16(&relocated, 0x06, 1);
  struct Case {
    const char* what;
    Bytes windows;
    Bytes dos;
    const char* message;
  };
  // The second case shows that an MZ signature is not enough for the DOS side: the Windows stub
  // has one too, but also leads to a PE header.
  const Case cases[] = {
      {"a DOS stub first", FakeDosStub(), FakeDosStub(), "no PE header"},
      {"a Windows stub second", FakeWindowsStub(), FakeWindowsStub(), "not a DOS stub"},
      {"relocations", FakeWindowsStub(), relocated, "relocations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      authoring::CombineStubs(c.windows, "win", c.dos, "dos");
      // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(KindOfProgram, TellsElfMzPeAndTheCombinedFileApart) {
  Bytes elf(64, 0);
  elf[0] = 0x7F;
  elf[1] = 'E';
  elf[2] = 'L';
  elf[3] = 'F';
  const Bytes pc = authoring::CombineStubs(FakeWindowsStub(), "win", FakeDosStub(), "dos");
  struct Case {
    const char* what;
    Bytes file;
    authoring::ProgramKind kind;
    const char* name;
  };
  // The DOS, Windows and combined files all begin with MZ, so the signature alone cannot separate
  // them. The ELF case holds nothing but its four magic bytes and zeros.
  const Case cases[] = {
      {"elf", elf, authoring::ProgramKind::kElf, "ELF"},
      {"dos", FakeDosStub(), authoring::ProgramKind::kMz, "MZ (MS-DOS)"},
      {"windows", FakeWindowsStub(), authoring::ProgramKind::kPe, "PE (Windows)"},
      {"pc", pc, authoring::ProgramKind::kCombined, "PE and MZ (Windows and MS-DOS)"},
      {"text", Bytes(64, 'x'), authoring::ProgramKind::kUnknown, "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(authoring::KindOfProgram(c.file, c.file.size()), c.kind);
    EXPECT_EQ(authoring::ProgramKindName(c.kind), c.name);
  }
  // inspect's target: the PE header's machine, or pc for the combined file.
  Bytes i686 = FakeWindowsStub();
  // The machine field follows the four signature bytes at 0x80. 0x14C is the 32-bit x86, and this
  // is the only change, so the target name must come from this field.
  Put16(&i686, 0x84, 0x14C);
  EXPECT_EQ(authoring::StubTarget(FakeWindowsStub(), 1208), "windows-x86_64");
  EXPECT_EQ(authoring::StubTarget(i686, 1208), "windows-i686");
  EXPECT_EQ(authoring::StubTarget(pc, static_cast<uint32_t>(pc.size())), "pc");
  EXPECT_EQ(authoring::StubTarget(FakeDosStub(), 500), "dos");
}

TEST(WindowsNameWarning, OnlyANameEndingInExe) {
  struct Case {
    const char* name;
    bool warned;
  };
  // An empty string from WindowsNameWarning means no warning. The cases fix that letter case and
  // blanks do not matter and that only the last extension counts: manual.exe.txt is warned of.
  const Case cases[] = {
      {"Manual.exe", false}, {"a long name.EXE", false}, {"manual", true},
      {"manual.txt", true},  {"manual.exe.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authoring::WindowsNameWarning(c.name).empty(), !c.warned);
  }
}

class PcTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty file is enough: Run passes its path as the tool's own, and the build without --stub
    // finds the stubs that lie beside it.
    WriteFile(dir_ / "selfdoc", "");
    const Bytes windows = FakeWindowsStub();
    const Bytes pc = authoring::CombineStubs(windows, "win", FakeDosStub(), "dos");
    WriteFile(dir_ / "selfdoc-windows.exe", std::string(windows.begin(), windows.end()));
    WriteFile(dir_ / "selfdoc-pc.exe", std::string(pc.begin(), pc.end()));
    const Bytes dos = FakeDosStub();
    WriteFile(dir_ / "selfdoc-dos.exe", std::string(dos.begin(), dos.end()));
    WriteFile(dir_ / "intro.txt", "Welcome.\n");
  }
  // Each call replaces err and output, so a test must check them before it runs the next command.
  int Run(std::vector<std::string> args) {
    std::ostringstream out, err_stream;
    const int code = authoring::RunSelfdoc(args, out, err_stream, dir_ / "selfdoc");
    err = err_stream.str();
    output = out.str();
    return code;
  }

  TempDir dir_;
  std::string err;
  std::string output;
};

TEST_F(PcTargetTest, EachTargetTakesItsOwnStub) {
  struct Case {
    const char* target;
    const char* stub;
  };
  // MANUAL.EXE suits both targets, so the build must stay silent. The expected DocumentOffset is
  // 1208 for Windows and 1684 for pc.
  const Case cases[] = {{"windows-x86_64", "selfdoc-windows.exe"}, {"pc", "selfdoc-pc.exe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_EQ(Run({"build", "--target", c.target, "-o", dir_ / "MANUAL.EXE", dir_ / "intro.txt"}),
              0)
        << err;
    EXPECT_EQ(err, "");
    const Bytes file = ReadBytes(dir_ / "MANUAL.EXE");
    const Bytes stub = ReadBytes(dir_ / c.stub);
    // Checked first and fatally, because std::equal below reads as many bytes from the file as the
    // stub has.
    ASSERT_GT(file.size(), stub.size());
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
    // The document begins where the stub ends, whichever of the programs reads it.
    ASSERT_EQ(Run({"inspect", dir_ / "MANUAL.EXE"}), 0) << err;
    EXPECT_NE(output.find("DocumentOffset: " + std::to_string(stub.size())), std::string::npos)
        << output;
    // The newline in the pattern makes the target end its line, so a longer name that merely
    // starts the same does not pass.
    EXPECT_NE(output.find(std::string(", target ") + c.target + "\n"), std::string::npos) << output;
    // preview and extract find the document behind the first of the stamps.
    ASSERT_EQ(Run({"preview", dir_ / "MANUAL.EXE", "--screen", "0"}), 0) << err;
    // The preview is a whole screen, of which the 9 characters of the first row are compared;
    // extract below must return the text and nothing more.
    EXPECT_EQ(output.substr(0, 9), "Welcome.\n");
    ASSERT_EQ(Run({"extract", dir_ / "MANUAL.EXE"}), 0) << err;
    EXPECT_EQ(output, "Welcome.\n");
  }
}

TEST_F(PcTargetTest, RefusesAStubOfAnotherKind) {
  struct Case {
    const char* target;
    const char* stub;
    const char* message;
  };
  // Here --stub names the file outright, so the kind is checked even for a stub that was chosen by
  // hand. The Windows stub fails for pc because it has no DOS module to load.
  const Case cases[] = {
      {"windows-x86_64", "selfdoc-dos.exe", "not a Windows stub"},
      {"pc", "selfdoc-windows.exe", "not a stub for any PC"},
      {"dos", "selfdoc-windows.exe", "a Windows stub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Run({"build", "--target", c.target, "--stub", dir_ / c.stub, "-o",
                   dir_ / "MANUAL.EXE", dir_ / "intro.txt"}),
              authoring::kExitError);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(PcTargetTest, RefusesACombinedStubWhoseStampsDisagree) {
  Bytes pc = ReadBytes(dir_ / "selfdoc-pc.exe");
  // Flips the lowest bit of the Windows program's stamp: 1684 becomes 1685 while the DOS module's
  // stamp still says 1684.
  pc[0x100 + 16] ^= 1;
  WriteFile(dir_ / "odd.exe", std::string(pc.begin(), pc.end()));
  EXPECT_EQ(Run({"build", "--target", "pc", "--stub", dir_ / "odd.exe", "-o", dir_ / "MANUAL.EXE",
                 dir_ / "intro.txt"}),
            authoring::kExitError);
  EXPECT_NE(err.find("stamped DocumentOffset"), std::string::npos) << err;

  // Two programs make two stamps; a third, even one that agrees, is no stub of ours.
  Bytes three = ReadBytes(dir_ / "selfdoc-pc.exe");
  // Offset 0x200 lies in the zeros of the Windows program, so no other field is harmed. The size
  // is the right one, which leaves the number of stamps as the only ground for refusal.
  PutStamp(&three, 0x200, static_cast<uint32_t>(three.size()));
  WriteFile(dir_ / "three.exe", std::string(three.begin(), three.end()));
  EXPECT_EQ(Run({"build", "--target", "pc", "--stub", dir_ / "three.exe", "-o", dir_ / "MANUAL.EXE",
                 dir_ / "intro.txt"}),
            authoring::kExitError);
  EXPECT_NE(err.find("occurs 3 times"), std::string::npos) << err;
}

TEST_F(PcTargetTest, WarnsOfANameTheSystemsCannotStart) {
  struct Case {
    const char* target;
    const char* name;
    bool warned;
  };
  // The same long name passes for Windows and is warned of for pc, since DOS knows only names of
  // up to 8 characters and an extension of 3.
  const Case cases[] = {
      {"windows-x86_64", "Manual for readers.exe", false},
      {"windows-x86_64", "manual", true},
      {"pc", "MANUAL.EXE", false},
      {"pc", "Manual for readers.exe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.name);
    // A doubtful name costs only a warning: the build still succeeds with exit code 0.
    ASSERT_EQ(Run({"build", "--target", c.target, "-o", dir_ / c.name, dir_ / "intro.txt"}), 0)
        << err;
    EXPECT_EQ(err.find("warning") != std::string::npos, c.warned) << err;
  }
}

}  // namespace
