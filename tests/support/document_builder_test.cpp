// tests/support/document_builder_test.cpp - the tests' document builder writes what the tool
// writes, so that a file the tests damage starts out as a real document.
#include "tests/support/document_builder.hpp"

#include <gtest/gtest.h>

#include "authoring/container.hpp"

namespace {

using test_support::Bytes;

const std::vector<std::string> kFirst = {"The first section.", "", "Its last line."};
// With the line end these lines hold 16 different bytes, one more than the table's 15 places, so
// the comparison covers escapes as well.
const std::vector<std::string> kSecond = {"\xB0\xB1\xB2 escaped glyphs", "x"};

// Builds the section through the tool's own encoder, numbering the source lines from 1. Settings
// other than the title keep their defaults.
authoring::Section ToolSection(const std::string& title, const std::vector<std::string>& lines) {
  std::vector<authoring::SourceLine> source;
  for (size_t i = 0; i < lines.size(); ++i)
    source.push_back({lines[i], static_cast<int>(i) + 1, {}});
  authoring::Section s;
  s.settings.title = title;
  s.encoded = authoring::EncodeSection(source, title);
  return s;
}

TEST(DocumentBuilder, OneSectionAsTheToolWritesIt) {
  const Bytes stub = test_support::MarkedStub(1000);
  const Bytes tool = authoring::WriteDocument(stub, {}, {ToolSection("Only", kFirst)});
  test_support::DocumentSpec spec;
  spec.stub = stub;
  spec.sections = {test_support::TextSection("Only", kFirst)};
  // Compares whole files, checksum included, so the defaults of RecordSpec must match the tool's
  // as well.
  EXPECT_EQ(test_support::OneSectionDocument(spec), tool);
}

TEST(DocumentBuilder, SeveralSectionsAsTheToolWritesThem) {
  const Bytes stub = test_support::MarkedStub(1000);
  authoring::DocumentSettings settings;
  settings.title = "Two of them";
  const Bytes tool = authoring::WriteDocument(
      stub, settings, {ToolSection("First", kFirst), ToolSection("Second", kSecond)});
  test_support::DocumentSpec spec;
  spec.stub = stub;
  // Set to the same title as in the tool's settings, because HeaderSpec has a default of its own.
  spec.header.title = "Two of them";
  spec.sections = {test_support::TextSection("First", kFirst),
                   test_support::TextSection("Second", kSecond)};
  EXPECT_EQ(test_support::MultiSectionDocument(spec), tool);
}

// The marker fills bytes 0 to 15 and the size follows, low byte first: 1000 is 0x03E8, stored as
// E8 03 00 00.
TEST(DocumentBuilder, MarkedStubCarriesItsOwnSize) {
  const Bytes stub = test_support::MarkedStub(1000);
  ASSERT_EQ(stub.size(), 1000u);
  EXPECT_EQ(stub[0], 0x89);
  EXPECT_EQ(stub[15], 0x1A);
  EXPECT_EQ(std::vector<uint8_t>(stub.begin() + 16, stub.begin() + 20),
            (std::vector<uint8_t>{0xE8, 0x03, 0x00, 0x00}));
}

}  // namespace
