// tests/startup/document_test.cpp - the container reader on hand-built program files.
//
// Each file is a fake program part (the "stub", DocumentOffset bytes) and a container whose
// bytes are laid out here field by field; the reader runs inside headless::RunProgram so that
// its error exits can be seen.
#include "startup/document.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "platform/headless/headless.hpp"

namespace {

// The section block as the document reader holds it, copied out.
std::vector<uint8_t> HeldBlock() {
  // Sized by BlockLength, the bytes really read, not by the size the record claims. The copy is
  // skipped for an empty block because data() of an empty vector may be null.
  std::vector<uint8_t> bytes(startup::BlockLength);
  if (!bytes.empty()) startup::CopySectionBlock(0, bytes.data(), startup::BlockLength);
  return bytes;
}

using Bytes = std::vector<uint8_t>;

// Container offsets in these tests build on this: the count byte is at 300, and a single section's
// record fills 301 to 367 with its block from 368.
constexpr uint32_t kStubSize = 300;
const uint8_t kSymbols[15] = {' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                              'h', 'i', 'j', 'k', 'l', 'm', 'n'};

// Appends the least significant byte first: 380 (0x17C) becomes 7C 01 00 00.
void PutU32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A SectionRecord, field by field: title (1 + 40), SymbolTable (15), BlockPosition (4),
// BlockSize (2), PrintEnabled, TextColors fg bg, StatusColors fg bg.
Bytes Record(const std::string& title, uint32_t block_position, uint16_t block_size, uint8_t print,
             Bytes colors = {14, 1, 0, 3}) {
  // The title must fit in 40 bytes, as the resize to 41 would cut a longer one while the length
  // byte still gave the full size. BlockSize lands at offsets 60 and 61, which other tests patch
  // by index.
  Bytes r;
  r.push_back(static_cast<uint8_t>(title.size()));
  r.insert(r.end(), title.begin(), title.end());
  r.resize(41, '#');  // filler behind the title is not significant
  r.insert(r.end(), kSymbols, kSymbols + 15);
  PutU32(&r, block_position);
  r.push_back(static_cast<uint8_t>(block_size));
  r.push_back(static_cast<uint8_t>(block_size >> 8));
  r.push_back(print);
  r.insert(r.end(), colors.begin(), colors.end());
  // 41 + 15 + 4 + 2 + 1 + 4 = 67. A colour list of another length would shift whatever follows the
  // record, and is reported here.
  EXPECT_EQ(r.size(), 67u);
  return r;
}

Bytes Stub() {
  return Bytes(kStubSize, 'S');
}

Bytes Trailer() {
  return {0xDE, 0xAD, 0xBE, 0xEF};
}  // the reader never looks at it

// The multi-section header: count, TablePosition, title field (1 + 60), five colour bytes.
Bytes Header(uint8_t count, uint32_t table_position, const std::string& title_field) {
  // The caller puts the length byte into title_field itself. Padding to 66 (1 + 4 + 61) keeps the
  // colour bytes at their fixed place however short the title is.
  Bytes h = {count};
  PutU32(&h, table_position);
  h.insert(h.end(), title_field.begin(), title_field.end());
  h.resize(66, 0);
  for (uint8_t b : {15, 4, 9, 1, 177})
    h.push_back(b);
  EXPECT_EQ(h.size(), 71u);
  return h;
}

// A braced {1} among the parts is one byte of value 1, whereas Bytes(100, 0) is a hundred zeros.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies the text by its length, so the result outlives the storage the view points to.
std::string Str(platform::TextView v) {
  return std::string(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
}

// Gives each test its own program file and points the reader's global state at it. A test first
// calls Write, then Open, and looks at the reader's globals in the body or after the run.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    dir_ = std::filesystem::temp_directory_path() /
           ("selfdoc-document-test-" + std::to_string(::getpid()));
    // The process number in the folder's name keeps test processes running side by side from
    // overwriting each other's file.
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "program").string();
    headless::SetProgramPath(path_);
    startup::DocumentOffset = kStubSize;
  }
  void TearDown() override {
    platform::CloseFile(&startup::ProgramFile);  // an error exit leaves it open
    std::filesystem::remove_all(dir_);
  }

  // Truncating lets a loop replace a long file with a shorter one. The stream closes on return, so
  // the bytes are out before Open reads them.
  void Write(const Bytes& bytes) {
    std::ofstream f(path_, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }

  // Runs OpenDocument and, when it returns, body; the exit code of the run.
  int Open(const std::function<void()>& body = [] {}) {
    // An error exit in OpenDocument ends the run before body is called, so the expectations in
    // body count only if the exit code is checked too. A failed ASSERT in body leaves body alone,
    // not the test.
    return headless::RunProgram([&] {
      startup::OpenDocument();
      body();
    });
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(DocumentTest, OneSectionIgnoresTheRecordsOwnPositionAndSize) {
  // The record's position and size are absurd on purpose. With one section the block starts at 300
  // + 1 + 67 = 368, and its size follows from the file's length: 377 - 300 - 72 = 5, where 72 is
  // count, record and trailer.
  Write(Cat({Stub(),
             {1},
             Record("Only", 0xFFFFFFF0, 0xFFFF, 0),
             {0x21, 0x4F, 0xEA, 0xF7, 0x80},
             Trailer()}));
  std::string line;
  int code = Open([&] {
    EXPECT_EQ(startup::SectionCount, 1);
    EXPECT_EQ(startup::BlockPosition, kStubSize + 68);
    EXPECT_EQ(startup::BlockSize, 5);
    ASSERT_EQ(startup::BlockLength, 5);
    EXPECT_EQ(HeldBlock()[0], 0x21);
    EXPECT_EQ(HeldBlock()[4], 0x80);
    EXPECT_EQ(startup::PrintEnabled, 0);
    EXPECT_EQ(startup::TextColors.fg, 14);
    EXPECT_EQ(startup::TextColors.bg, 1);
    EXPECT_EQ(startup::StatusColors.fg, 0);
    EXPECT_EQ(startup::StatusColors.bg, 3);
    EXPECT_EQ(Str(startup::SectionTitle(startup::CurrentSection())), "Only");
    EXPECT_EQ(std::memcmp(startup::CurrentSymbols(), kSymbols, 15), 0);
    decode::AllocateLineTable();
    // The temporary copy from HeldBlock lives until this statement ends, long enough for the
    // decoder. The block must still be held here, as the copy is made from it.
    decode::DecodeSection(HeldBlock().data(), startup::BlockLength, startup::CurrentSymbols());
    // Releasing the block before the line is read shows that the decoded text does not depend on
    // it.
    startup::ReleaseSectionBlock();
    EXPECT_FALSE(startup::SectionBlockHeld());
    ASSERT_EQ(decode::LineCount, 1);
    // Taken as a std::string, since the line table is released before the comparison after the
    // run.
    line = Str(decode::Line(1));
    decode::ReleaseLineTable();
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
  EXPECT_EQ(line, "bad");
}

TEST_F(DocumentTest, OneSectionWithAnEmptyBlock) {
  // At 372 bytes this is the shortest one-section file accepted; a byte less is among the refused
  // cases.
  Write(Cat({Stub(), {1}, Record("Empty", kStubSize + 68, 0, 1), Trailer()}));  // offset + 72
  int code = Open([] {
    EXPECT_EQ(startup::BlockSize, 0);
    EXPECT_EQ(startup::BlockLength, 0);
    EXPECT_EQ(startup::PrintEnabled, 1);
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

// Two sections: blocks at 371 (3 bytes) and 374, the table at 380, filler, trailer.
Bytes TwoSections(uint32_t second_size, uint8_t second_print) {
  // The three positions come out as 371, 374 and 380. Tests that patch a record rely on the table
  // being at kStubSize + 80.
  const uint32_t first = kStubSize + 71;
  const uint32_t second = first + 3;
  const uint32_t table = second + 6;
  return Cat({Stub(),
              Header(2, table, std::string("\x0A") + "Handbook 1" + "XXXXXXXXXXXXXXXX"),
              {0x12, 0x3F, 0xEA},
              {0x44, 0x55, 0xFE, 0xA0, 0x00, 0x00},
              Record("First", first, 3, 0),
              Record("Second", second, second_size, second_print, {7, 0, 15, 4}),
              {0},
              Trailer()});
}

TEST_F(DocumentTest, MultiSectionHeaderAndTable) {
  Write(TwoSections(6, 2));
  int code = Open([] {
    EXPECT_EQ(startup::SectionCount, 2);
    EXPECT_EQ(Str(startup::DocumentTitle), "Handbook 1");  // the X bytes behind it are not read
    EXPECT_EQ(startup::TitleColors.fg, 15);
    EXPECT_EQ(startup::TitleColors.bg, 4);
    EXPECT_EQ(startup::BackdropColors.fg, 9);
    EXPECT_EQ(startup::BackdropColors.bg, 1);
    EXPECT_EQ(startup::BackdropChar, 177);
    EXPECT_FALSE(startup::SectionBlockHeld());  // no block read yet
    // With several sections none is current after opening, unlike the one-section case, where the
    // record and block are ready at once.
    EXPECT_EQ(startup::CurrentSection(), nullptr);
    EXPECT_EQ(Str(startup::SectionTitle(startup::SectionRecordAt(1))), "First");
    EXPECT_EQ(Str(startup::SectionTitle(startup::SectionRecordAt(2))), "Second");
    EXPECT_EQ(startup::SectionRecordAt(3), nullptr);
    EXPECT_EQ(startup::SectionRecordAt(0), nullptr);

    // Choosing a section sets its colours, position and size; the block itself comes with
    // ReadSectionBlock.
    startup::MakeSectionCurrent(2);
    EXPECT_EQ(startup::PrintEnabled, 2);  // any value but 0 enables printing
    EXPECT_EQ(startup::TextColors.fg, 7);
    EXPECT_EQ(startup::StatusColors.bg, 4);
    EXPECT_EQ(startup::BlockPosition, kStubSize + 74);
    EXPECT_EQ(startup::BlockSize, 6);
    startup::ReadSectionBlock();
    ASSERT_EQ(startup::BlockLength, 6);
    EXPECT_EQ(HeldBlock()[2], 0xFE);
    startup::ReleaseSectionBlock();
    startup::ReleaseCurrentSection();
    EXPECT_EQ(startup::CurrentSection(), nullptr);

    startup::MakeSectionCurrent(1);
    EXPECT_EQ(startup::PrintEnabled, 0);
    startup::ReadSectionBlock();
    EXPECT_EQ(startup::BlockLength, 3);
    // Closes with section 1 still current and its block held, unlike section 2, which was released
    // step by step.
    startup::CloseDocument();
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

TEST_F(DocumentTest, BlockRunningPastTheEndOfTheFileIsReadAsFarAsItGoes) {
  Bytes file = TwoSections(6, 1);
  // The second block claims 40000 bytes; from 374 to the end of the file there are
  // 6 + 2 * 67 + 1 + 4 = 145.
  file[kStubSize + 80 + 67 + 60] = 40000 & 0xFF;
  // Index 508 is the high byte of BlockSize in the second record, which starts at 447. 40000 is
  // 0x9C40, so 0x40 goes to 507 and 0x9C here.
  file[kStubSize + 80 + 67 + 61] = 40000 >> 8;
  Write(file);
  int code = Open([] {
    startup::MakeSectionCurrent(2);
    // BlockSize keeps the record's claim, while BlockLength tells how much was read.
    EXPECT_EQ(startup::BlockSize, 40000);
    startup::ReadSectionBlock();
    EXPECT_EQ(startup::BlockLength, 145);
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

// One file and how opening it should end. says is a piece of the error message; a code of 0 marks
// a file that must be accepted, and says is then unused.
struct RefusedCase {
  const char* name;
  Bytes file;
  int code;
  const char* says;
};

std::vector<RefusedCase> RefusedCases() {
  Bytes big_block = TwoSections(6, 1);
  // 440 and 441 hold the first record's BlockSize, so one bad record refuses the document at
  // opening, before a section is chosen.
  big_block[kStubSize + 80 + 60] = 50001 & 0xFF;
  big_block[kStubSize + 80 + 61] = 50001 >> 8;
  Bytes table_past_end = TwoSections(6, 1);
  // TablePosition fills 301 to 304 and was 7C 01 00 00. Changing its first and third bytes gives
  // 90 01 01 00, that is 65936, far behind the end of the 519-byte file.
  table_past_end[kStubSize + 1] = 0x90;  // TablePosition 400 + 0x10000
  table_past_end[kStubSize + 3] = 0x01;
  // The record says size 0, yet the limit applies to the size worked out from the file's length,
  // here 50001.
  Bytes one_section_too_big =
      Cat({Stub(), {1}, Record("Big", 0, 0, 0), Bytes(50001, 0x11), Trailer()});
  Bytes one_section_50000 =
      Cat({Stub(), {1}, Record("Big", 0, 0, 0), Bytes(50000, 0x11), Trailer()});
  // "cut short" comes with two exit codes. A read that hits the end of the file gives
  // kShortReadExit; a whole count and record with too little behind them give
  // kDamagedDocumentExit. The 100 zeros after a bad count cover a full header, so the count is
  // what gets refused.
  return {
      {"no sections", Cat({Stub(), {0}, Bytes(100, 0)}), startup::kDamagedDocumentExit,
       "no sections"},
      {"251 sections", Cat({Stub(), {251}, Bytes(100, 0)}), startup::kDamagedDocumentExit,
       "more than 250"},
      {"a table block over 50000 bytes", big_block, startup::kDamagedDocumentExit, "50000"},
      {"the table past the end of the file", table_past_end, startup::kDamagedDocumentExit,
       "table"},
      {"one section whose block would be 50001 bytes", one_section_too_big,
       startup::kDamagedDocumentExit, "50000"},
      {"one section shorter than offset + 72", Cat({Stub(), {1}, Record("x", 0, 0, 0), {1, 2, 3}}),
       startup::kDamagedDocumentExit, "cut short"},
      {"header cut short", Cat({Stub(), {3}, Bytes(30, 0)}), startup::kShortReadExit, "cut short"},
      {"record cut short", Cat({Stub(), {1}, Bytes(40, 0)}), startup::kShortReadExit, "cut short"},
      {"DocumentOffset past the end", Stub(), startup::kShortReadExit, "cut short"},
      {"one section of exactly 50000 bytes is accepted", one_section_50000, 0, ""},
  };
}

TEST_F(DocumentTest, DocumentsOutsideTheLimitsAreRefused) {
  for (const RefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    EXPECT_EQ(Open(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(startup::BlockLength, 50000);
      EXPECT_EQ(headless::ErrorOutput(), "");
    } else {
      EXPECT_NE(headless::ErrorOutput().find(path_ + ": "), std::string::npos)
          << headless::ErrorOutput();
      EXPECT_NE(headless::ErrorOutput().find(c.says), std::string::npos) << headless::ErrorOutput();
    }
    // A refused document leaves the program file open, and the next pass opens it again.
    platform::CloseFile(&startup::ProgramFile);
  }
}

TEST_F(DocumentTest, FailedOperationsEndTheProgramWithTheErrorsNumber) {
  Write(TwoSections(6, 1));
  // Reads: 1 the count, 2 TablePosition, 3 the title, 4 to 8 the five bytes, 9 and 10 the records.
  for (int nth : {1, 2, 3, 8, 10}) {
    SCOPED_TRACE(nth);
    // The number counts the reader's separate reads, so joining or splitting reads in the reader
    // shifts the list above.
    headless::FailReadAt(nth, EIO);
    EXPECT_EQ(Open(), EIO);
    EXPECT_EQ(headless::ErrorOutput(),
              "selfdoc-viewer: " + path_ + ": " + std::strerror(EIO) + "\n");
    // Disarms the failure so that it cannot reach into the next pass.
    headless::FailReadAt(0, 0);
    platform::CloseFile(&startup::ProgramFile);
  }
  // The block read may come up short, but not fail.
  int code = Open([] {
    startup::MakeSectionCurrent(1);
    // Counting starts afresh at this call: 1 is the next read, the block's, although opening has
    // already done ten.
    headless::FailReadAt(1, EIO);
    startup::ReadSectionBlock();
    // Reached only if the failed read did not end the program.
    ADD_FAILURE() << "ReadSectionBlock returned after a failed read";
  });
  EXPECT_EQ(code, EIO);
}

TEST_F(DocumentTest, MissingProgramFile) {
  // Replaces the path from SetUp: the folder exists, the file does not, so the open itself fails
  // and its error number becomes the exit code.
  headless::SetProgramPath((dir_ / "nothing-here").string());
  EXPECT_EQ(Open(), ENOENT);
  EXPECT_NE(headless::ErrorOutput().find("nothing-here: "), std::string::npos);
}

}  // namespace
