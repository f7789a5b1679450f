// tests/platform/linux/cups/job_options_test.cpp - lpoptions' options: the parsing of an option
// line, the choice of the destination's lines, and the attributes a job gets from them.
#include "platform/linux/cups/job_options.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::terminal::AddJobOptions;
using platform::terminal::IppRequest;
using platform::terminal::JobOptions;
using platform::terminal::ParseJobOptions;
using platform::terminal::ReadDestinationOptions;
namespace ipp = platform::terminal::ipp;

// Writes the options in the order they are stored, so the tests check that order along with names
// and values.
std::string Listed(const JobOptions& o) {
  std::string out;
  for (int i = 0; i < o.count; ++i)
    out += std::string(o.options[i].name) + "=" + o.options[i].value + ";";
  return out;
}

TEST(JobOptions, AnOptionLineAsCupsReadsIt) {
  // Quotes and backslashes keep a space inside a value. A bare word stands for true, and one that
  // begins with "no" for false under the rest of its name. A repeated option keeps its first place
  // but takes the later value: a=1 b=2 a=3 gives a=3, then b=2.
  struct Case {
    const char* text;
    const char* options;
  } const cases[] = {
      {"copies=2 sides=two-sided-long-edge", "copies=2;sides=two-sided-long-edge;"},
      {"  job-sheets='none,none'  media=\"A4 tray\" ", "job-sheets=none,none;media=A4 tray;"},
      {"fit-to-page nocollate", "fit-to-page=true;collate=false;"},
      {"a=1 b=2 a=3", "a=3;b=2;"},  // a later value replaces an earlier one
      {"x=a\\ b", "x=a b;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JobOptions o;
    ParseJobOptions(c.text, &o);
    EXPECT_EQ(Listed(o), c.options);
  }
}

// Names must match in full: office takes nothing from officejet or office/draft. Its Default line
// is read too, and copies=1 from there is replaced by the 2 of its Dest line, which is why copies
// comes before sides. A destination without a line of its own gets no options.
TEST(JobOptions, TheDestinationsOwnLinesOnly) {
  const char* file =
      "Default office copies=1\n"
      "Dest office/draft print-quality=3\n"
      "Dest officejet copies=9\n"
      "Dest office sides=one-sided copies=2\n";
  JobOptions o;
  ReadDestinationOptions(file, "office", &o);
  EXPECT_EQ(Listed(o), "copies=2;sides=one-sided;");
  JobOptions draft;
  ReadDestinationOptions(file, "office/draft", &draft);
  EXPECT_EQ(Listed(draft), "print-quality=3;");
  JobOptions none;
  ReadDestinationOptions(file, "home", &none);
  EXPECT_EQ(none.count, 0);
}

// The option's name selects the type: copies is an integer, orientation-requested an enum,
// fit-to-page a boolean, sides a keyword, and Duplex goes out as a name. The list 1-3,5 becomes
// two ranges, 1 to 3 and 5 to 5, the second with an empty name.
TEST(JobOptions, AttributesTypedAsCupsTypesThem) {
  JobOptions o;
  ParseJobOptions(
      "copies=2 orientation-requested=4 fit-to-page sides=one-sided Duplex=None "
      "page-ranges=1-3,5",
      &o);
  uint8_t buffer[512];
  IppRequest r(buffer, sizeof buffer, ipp::kCreateJob, 1);
  r.Group(ipp::kJobGroup);
  AddJobOptions(o, &r);
  const size_t n = r.End();
  // Lays out one attribute with its lengths. The high byte of both is fixed at zero, so it serves
  // only names and values shorter than 256 bytes.
  auto attr = [](uint8_t tag, const std::string& name, const std::string& value) {
    return std::string(1, static_cast<char>(tag)) + std::string(1, '\0') +
           static_cast<char>(name.size()) + name + std::string(1, '\0') +
           static_cast<char>(value.size()) + value;
  };
  const std::string expected =
      std::string("\x01\x01\x00\x05\x00\x00\x00\x01\x02", 9) +
      attr(ipp::kInteger, "copies", std::string("\0\0\0\x02", 4)) +
      attr(ipp::kEnum, "orientation-requested", std::string("\0\0\0\x04", 4)) +
      attr(ipp::kBoolean, "fit-to-page", "\x01") + attr(ipp::kKeyword, "sides", "one-sided") +
      attr(ipp::kName, "Duplex", "None") +
      attr(0x33, "page-ranges", std::string("\0\0\0\x01\0\0\0\x03", 8)) +
      attr(0x33, "", std::string("\0\0\0\x05\0\0\0\x05", 8)) + "\x03";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), n), expected);
}

}  // namespace
