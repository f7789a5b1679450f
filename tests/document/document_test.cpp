// tests/document/document_test.cpp - the container reader on hand-built program files.
//
// Each file is a fake program part (the "stub", DocumentOffset bytes) and a container whose
// bytes are laid out here field by field; the reader runs inside headless::RunProgram so that
// its error exits can be seen.
#include "document/document.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decode/decoder.hpp"
#include "decode/line_table.hpp"
#include "format/format.hpp"
#include "platform/headless/headless.hpp"
#include "tests/support/document_builder.hpp"

namespace {

// The section block as the document reader holds it, copied out.
std::vector<uint8_t> HeldBlock() {
  std::vector<uint8_t> bytes(startup::BlockLength);
  if (!bytes.empty()) startup::CopySectionBlock(0, bytes.data(), startup::BlockLength);
  return bytes;
}

using test_support::Bytes;
using test_support::DocumentSpec;
using test_support::SectionSpec;
using test_support::Trailer;

constexpr uint32_t kStubSize = 300;
const test_support::Symbols kSymbols = {' ', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
                                        'h', 'i', 'j', 'k', 'l', 'm', 'n'};

// A section whose record holds these fields; the bytes behind its title are '#', which the
// reader must not take.
SectionSpec Section(const std::string& title, Bytes block, uint8_t print,
                    std::array<uint8_t, 4> colors = {14, 1, 0, 3}) {
  SectionSpec s;
  s.record.title = title;
  s.record.title_filler = '#';
  s.record.symbols = kSymbols;
  s.record.print_enabled = print;
  s.record.text_fg = colors[0];
  s.record.text_bg = colors[1];
  s.record.status_fg = colors[2];
  s.record.status_bg = colors[3];
  s.block = std::move(block);
  return s;
}

// The program part, 300 bytes of 'S', and a trailer the reader never looks at.
DocumentSpec Spec(std::vector<SectionSpec> sections) {
  DocumentSpec d;
  d.stub = test_support::PlainStub(kStubSize, 'S');
  d.sections = std::move(sections);
  d.trailer = Trailer::kZeros;
  return d;
}

// A one-section file whose record's own position and size are these.
Bytes OneSection(SectionSpec s, uint32_t record_position, uint16_t record_size) {
  s.block_position = record_position;
  s.block_size = record_size;
  return test_support::OneSectionDocument(Spec({s}));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Stub() {
  return test_support::PlainStub(kStubSize, 'S');
}

std::string Str(platform::TextView v) {
  return std::string(reinterpret_cast<const char*>(v.chars), static_cast<size_t>(v.length));
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    dir_ = std::filesystem::temp_directory_path() /
           ("selfdoc-document-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "program").string();
    headless::SetProgramPath(path_);
    startup::DocumentOffset = kStubSize;
  }
  void TearDown() override {
    platform::CloseFile(&startup::ProgramFile);  // an error exit leaves it open
    std::filesystem::remove_all(dir_);
  }

  void Write(const Bytes& bytes) {
    std::ofstream f(path_, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }

  // Runs OpenDocument and, when it returns, body; the exit code of the run.
  int Open(const std::function<void()>& body = [] {}) {
    return headless::RunProgram([&] {
      startup::OpenDocument();
      body();
    });
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(DocumentTest, OneSectionIgnoresTheRecordsOwnPositionAndSize) {
  Write(OneSection(Section("Only", {0x21, 0x4F, 0xEA, 0xF7, 0x80}, 0), 0xFFFFFFF0, 0xFFFF));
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
    EXPECT_EQ(std::memcmp(startup::CurrentSymbols(), kSymbols.data(), kSymbols.size()), 0);
    decode::AllocateLineTable();
    decode::DecodeSection(HeldBlock().data(), startup::BlockLength, startup::CurrentSymbols());
    startup::ReleaseSectionBlock();
    EXPECT_FALSE(startup::SectionBlockHeld());
    ASSERT_EQ(decode::LineCount, 1);
    line = Str(decode::Line(1));
    decode::ReleaseLineTable();
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
  EXPECT_EQ(line, "bad");
}

TEST_F(DocumentTest, OneSectionWithAnEmptyBlock) {
  Write(OneSection(Section("Empty", {}, 1), kStubSize + 68, 0));  // offset + 72 bytes
  int code = Open([] {
    EXPECT_EQ(startup::BlockSize, 0);
    EXPECT_EQ(startup::BlockLength, 0);
    EXPECT_EQ(startup::PrintEnabled, 1);
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

// Two sections: blocks at 371 (3 bytes) and 374 (6 bytes), the table at 380, filler, trailer.
// The bytes behind the document title are 'X', which the reader must not take.
DocumentSpec TwoSectionSpec(uint16_t second_size, uint8_t second_print) {
  DocumentSpec d =
      Spec({Section("First", {0x12, 0x3F, 0xEA}, 0),
            Section("Second", {0x44, 0x55, 0xFE, 0xA0, 0x00, 0x00}, second_print, {7, 0, 15, 4})});
  d.sections[1].block_size = second_size;
  d.header.title = "Handbook 1";
  d.header.title_filler = 'X';
  d.header.title_fg = 15;
  d.header.title_bg = 4;
  d.header.backdrop_fg = 9;
  d.header.backdrop_bg = 1;
  d.header.backdrop_char = 177;
  return d;
}

Bytes TwoSections(uint16_t second_size, uint8_t second_print) {
  return test_support::MultiSectionDocument(TwoSectionSpec(second_size, second_print));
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
    EXPECT_EQ(startup::CurrentSection(), nullptr);
    EXPECT_EQ(Str(startup::SectionTitle(startup::SectionRecordAt(1))), "First");
    EXPECT_EQ(Str(startup::SectionTitle(startup::SectionRecordAt(2))), "Second");
    EXPECT_EQ(startup::SectionRecordAt(3), nullptr);
    EXPECT_EQ(startup::SectionRecordAt(0), nullptr);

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
    startup::CloseDocument();
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

TEST_F(DocumentTest, BlockRunningPastTheEndOfTheFileIsReadAsFarAsItGoes) {
  // The second block claims 40000 bytes; from 374 to the end of the file there are
  // 6 + 2 * 67 + 1 + 4 = 145.
  Write(TwoSections(40000, 1));
  int code = Open([] {
    startup::MakeSectionCurrent(2);
    EXPECT_EQ(startup::BlockSize, 40000);
    startup::ReadSectionBlock();
    EXPECT_EQ(startup::BlockLength, 145);
  });
  EXPECT_EQ(code, 0) << headless::ErrorOutput();
}

struct RefusedCase {
  const char* name;
  Bytes file;
  int code;
  const char* says;
};

std::vector<RefusedCase> RefusedCases() {
  DocumentSpec big_block = TwoSectionSpec(6, 1);
  big_block.sections[0].block_size = 50001;
  DocumentSpec table_past_end = TwoSectionSpec(6, 1);
  table_past_end.table_position = 400 + 0x10000;
  DocumentSpec cut_short = Spec({Section("x", {1, 2, 3}, 0)});
  cut_short.trailer = Trailer::kNone;
  return {
      {"no sections", Cat({Stub(), {0}, Bytes(100, 0)}), startup::kDamagedDocumentExit,
       "no sections"},
      {"251 sections", Cat({Stub(), {251}, Bytes(100, 0)}), startup::kDamagedDocumentExit,
       "more than 250"},
      {"a table block over 50000 bytes", test_support::MultiSectionDocument(big_block),
       startup::kDamagedDocumentExit, "50000"},
      {"the table past the end of the file", test_support::MultiSectionDocument(table_past_end),
       startup::kDamagedDocumentExit, "table"},
      {"one section whose block would be 50001 bytes",
       OneSection(Section("Big", Bytes(50001, 0x11), 0), 0, 0), startup::kDamagedDocumentExit,
       "50000"},
      {"one section shorter than offset + 72", test_support::OneSectionDocument(cut_short),
       startup::kDamagedDocumentExit, "cut short"},
      {"header cut short", Cat({Stub(), {3}, Bytes(30, 0)}), startup::kShortReadExit, "cut short"},
      {"record cut short", Cat({Stub(), {1}, Bytes(40, 0)}), startup::kShortReadExit, "cut short"},
      {"DocumentOffset past the end", Stub(), startup::kShortReadExit, "cut short"},
      {"one section of exactly 50000 bytes is accepted",
       OneSection(Section("Big", Bytes(50000, 0x11), 0), 0, 0), 0, ""},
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
    platform::CloseFile(&startup::ProgramFile);
  }
}

TEST_F(DocumentTest, FailedOperationsEndTheProgramWithTheErrorsNumber) {
  Write(TwoSections(6, 1));
  // Reads: 1 the count, 2 TablePosition, 3 the title, 4 to 8 the five bytes, 9 the records (one
  // read for the whole table).
  for (int nth : {1, 2, 3, 8, 9}) {
    SCOPED_TRACE(nth);
    headless::FailReadAt(nth, EIO);
    EXPECT_EQ(Open(), EIO);
    EXPECT_EQ(headless::ErrorOutput(),
              path_.substr(path_.rfind('/') + 1) + ": " + path_ + ": " + std::strerror(EIO) + "\n");
    headless::FailReadAt(0, 0);
    platform::CloseFile(&startup::ProgramFile);
  }
  // The block read may come up short, but not fail.
  int code = Open([] {
    startup::MakeSectionCurrent(1);
    headless::FailReadAt(1, EIO);
    startup::ReadSectionBlock();
    ADD_FAILURE() << "ReadSectionBlock returned after a failed read";
  });
  EXPECT_EQ(code, EIO);
}

TEST_F(DocumentTest, MissingProgramFile) {
  headless::SetProgramPath((dir_ / "nothing-here").string());
  EXPECT_EQ(Open(), ENOENT);
  EXPECT_NE(headless::ErrorOutput().find("nothing-here: "), std::string::npos);
}

}  // namespace
