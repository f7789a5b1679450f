// tests/e2e/hostile_documents.cpp - damaged and hostile document files for the end-to-end tests,
// and the seed inputs of the fuzz targets.
//
// The files come from the tests' document builder, so every field can hold what a valid
// document never has: the stub's bytes, then the container at DocumentOffset (the stub's size)
// with absolute positions, then (several sections) a filler byte, then the checksum trailer.
//
//   hostile_documents cases STUB OUTDIR   writes OUTDIR/NAME for every case and prints the
//                                         table: NAME <tab> EXPECT <tab> DETAIL
//   hostile_documents seeds CORPUS        writes small seed inputs for the fuzz targets into
//                                         CORPUS/<target>/
//
// EXPECT is what the viewer must do with the file:
//   text      shows the text; DETAIL is a pattern (grep -E) of its screen; Q ends it with status 0
//   menu      shows the contents menu; DETAIL is a pattern; Esc ends it with status 0
//   empty     shows the contents menu; Enter opens an empty section (DETAIL: its status line)
//   refused   ends at once with the exit status and one-line message in DETAIL ("CODE|TEXT")
//   warning   shows the self-check's warning; a key ends it with status 0
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "format/format.hpp"
#include "tests/support/document_builder.hpp"

namespace {

using namespace std::string_literals;
using test_support::Bytes;
using test_support::DocumentSpec;
using test_support::SectionSpec;
using test_support::Trailer;
using Lines = std::vector<std::string>;

Lines Numbered(int count, const std::string& text = "Line %d of the hostile test") {
  Lines lines;
  for (int i = 1; i <= count; ++i) {
    char line[100];
    std::snprintf(line, sizeof line, text.c_str(), i);
    lines.push_back(line);
  }
  return lines;
}

// A section of these lines, its table chosen as the tool would.
SectionSpec Text(const std::string& title, const Lines& lines) {
  return test_support::TextSection(title, lines);
}

// A section whose block is given as it stands; its table is all zeros.
SectionSpec Raw(const std::string& title, Bytes block) {
  SectionSpec s;
  s.record.title = title;
  s.block = std::move(block);
  return s;
}

// The block grown to size bytes with nibbles of a symbol that ends no line: an unfinished last
// line, which the decoder drops.
Bytes Padded(Bytes block, size_t size, const test_support::Symbols& symbols) {
  size_t n = 0;
  while (symbols[n] == format::kEndOfLine)
    ++n;
  block.resize(size, static_cast<uint8_t>(n << 4 | n));
  return block;
}

DocumentSpec Spec(const Bytes& stub, std::vector<SectionSpec> sections) {
  DocumentSpec d;
  d.stub = stub;
  d.header.title = "Hostile documents";
  d.sections = std::move(sections);
  return d;
}

Bytes One(const Bytes& stub, SectionSpec section) {
  return test_support::OneSectionDocument(Spec(stub, {std::move(section)}));
}

Bytes Multi(const DocumentSpec& spec) {
  return test_support::MultiSectionDocument(spec);
}

struct Case {
  std::string name, expect, detail;
  Bytes file;
};

void OneSectionCases(const Bytes& stub, std::vector<Case>* out) {
  const auto add = [&](std::string name, std::string expect, std::string detail, Bytes file) {
    out->push_back({std::move(name), std::move(expect), std::move(detail), std::move(file)});
  };
  const size_t size = stub.size();
  const SectionSpec s30 = Text("Section", Numbered(30));
  add("one-plain", "text", R"(Top= 1/30 )", One(stub, s30));
  SectionSpec nonsense = s30;
  nonsense.block_position = 0xFFFFFFFF;
  nonsense.block_size = 0xFFFF;
  nonsense.record.print_enabled = 2;
  add("one-record-nonsense", "text", R"(Top= 1/30 )", One(stub, nonsense));
  SectionSpec empty = s30;
  empty.block.clear();
  add("one-empty-block", "text", R"(Top= 1/0 )", One(stub, empty));
  // 552 lines of 60 escaped characters fill 99912 nibbles; padding makes 50000 bytes exactly.
  Lines wide;
  for (int i = 0; i < 552; ++i)
    wide.push_back(std::string(60, static_cast<char>(0x80 + i % 100)));
  SectionSpec s_wide = Text("Section", wide);
  SectionSpec s_50000 = s_wide;
  s_50000.block = Padded(s_wide.block, 50000, s_wide.record.symbols);
  add("one-block-50000", "text", R"(Top= 1/552 )", One(stub, s_50000));
  SectionSpec s_50001 = s_wide;
  s_50001.block = Padded(s_wide.block, 50001, s_wide.record.symbols);
  add("one-block-50001", "refused", "201|larger than 50000", One(stub, s_50001));
  // The block size taken from the file's size would be 100 in its low 16 bits.
  SectionSpec s_65636 = s30;
  s_65636.block = Padded(s30.block, 65636, s30.record.symbols);
  add("one-block-65636", "refused", "201|larger than 50000", One(stub, s_65636));
  add("one-lines-790", "text", R"(Top= 1/790 )", One(stub, Text("Section", Numbered(790))));
  add("one-lines-791", "text", R"(Top= 1/790 )", One(stub, Text("Section", Numbered(791))));
  add("one-long-lines", "text", R"(^L{80}$)",
      One(stub,
          Text("Section", {std::string(300, 'L'), std::string(81, 'M'), "after the long lines"})));
  // Bytes that a terminal would take as commands: each must show as its glyph.
  const Lines hostile = {
      "T1 \x1b]2;HACKED\x07 end"s,     // set the window title
      "T2 \x1b[2J\x1b[H end"s,         // clear the screen, cursor home
      "T3 \x1b[?1049l\x1b[?25l end"s,  // leave the alternate screen, hide the cursor
      "T4 \x1b"
      "c end"s,  // reset the terminal
      "T5 \x9b"
      "31m\x9d"
      "0;x\x9c end"s,                      // the 8-bit forms of CSI, OSC and ST
      "T6 \r\n\x08\x7f\x00\x0e\x0f end"s,  // line controls, delete, NUL, shift out and in
      "T7 \x1bP+q544e\x1b\\ end"s,         // a terminfo query
  };
  SectionSpec control = Text("Section", hostile);
  control.record.text_fg = control.record.text_bg = 255;
  control.record.status_fg = 16;
  control.record.status_bg = 200;
  add("one-control-text", "text", R"(^T1 ←\]2;HACKED• end)", One(stub, control));
  SectionSpec zeros = Raw("Section", s30.block);
  DocumentSpec count0 = Spec(stub, {zeros});
  count0.count = 0;
  add("one-count-0", "refused", "201|no sections", test_support::OneSectionDocument(count0));

  // Truncations of a one-section file, each with a trailer that holds.
  Bytes bare = stub;
  test_support::AppendChecksum(&bare);
  // The trailer's first byte is read as the count.
  add("one-cut-at-count", "refused", "20[01]|", bare);
  const auto cut = [&](size_t at, Trailer trailer) {
    DocumentSpec d = Spec(stub, {s30});
    d.cut = at;
    d.trailer = trailer;
    return test_support::OneSectionDocument(d);
  };
  add("one-cut-in-record", "refused", "200|cut short", cut(1 + 30, Trailer::kChecksum));
  // One byte short of the smallest file: the record's last byte is the trailer's first.
  add("one-cut-after-record", "refused", "201|cut short",
      cut(format::kSectionRecordSize, Trailer::kChecksum));
  const size_t half = format::kOneSectionBlock + s30.block.size() / 2;
  add("one-cut-in-block", "text", R"(Top= 1/1[0-9] )", cut(half, Trailer::kChecksum));
  // The same cut without a new trailer: the self-check finds it.
  add("one-cut-plain", "warning", "", cut(half, Trailer::kZeros));
  Bytes damaged = One(stub, s30);
  damaged[size + 100] ^= 0x55;
  add("one-checksum-wrong", "warning", "", damaged);
}

void MultiSectionCases(const Bytes& stub, std::vector<Case>* out) {
  const auto add = [&](std::string name, std::string expect, std::string detail, Bytes file) {
    out->push_back({std::move(name), std::move(expect), std::move(detail), std::move(file)});
  };
  const uint32_t size = static_cast<uint32_t>(stub.size());
  const std::vector<SectionSpec> three = {Text("First section", Numbered(30)),
                                          Text("Second section", Numbered(40)),
                                          Text("Third section", Numbered(50))};
  const auto with = [&](std::vector<SectionSpec> sections) { return Spec(stub, sections); };
  add("multi-plain", "menu", R"(Second section)", Multi(with(three)));
  std::vector<SectionSpec> s250;
  for (int i = 1; i <= 250; ++i)
    s250.push_back(Text("Section " + std::to_string(i), {"Text of section " + std::to_string(i)}));
  add("multi-250", "menu", R"(Section 1 )", Multi(with(s250)));
  std::vector<SectionSpec> x250;
  for (int i = 1; i <= 250; ++i)
    x250.push_back(Text("Section " + std::to_string(i), {"x"}));
  DocumentSpec d251 = with(x250);
  d251.count = 251;
  add("multi-251", "refused", "201|more than 250", Multi(d251));
  DocumentSpec d255 = with(three);
  d255.count = 255;
  add("multi-count-255", "refused", "201|more than 250", Multi(d255));
  const auto table_at = [&](uint32_t position) {
    DocumentSpec d = with(three);
    d.table_position = position;
    return d;
  };
  const uint32_t total = static_cast<uint32_t>(Multi(with(three)).size());
  add("multi-table-past-end", "refused", "201|section table", Multi(table_at(total + 10)));
  add("multi-table-ffffffff", "refused", "201|section table", Multi(table_at(0xFFFFFFFF)));
  // The table's end, position + 3 x 67, passes 2^32.
  add("multi-table-wraps", "refused", "201|section table", Multi(table_at(0xFFFFFF80)));
  DocumentSpec in_header = table_at(size);
  in_header.header.title = std::string(60, '\xff');
  add("multi-table-in-header", "refused", "201|larger than 50000", Multi(in_header));
  const auto sized = [&](uint16_t block_size) {
    SectionSpec big = Text("Too big", Numbered(3));
    big.block_size = block_size;
    return Multi(with({three[0], big, three[2]}));
  };
  add("multi-blocksize-50001", "refused", "201|larger than 50000", sized(50001));
  add("multi-blocksize-65535", "refused", "201|larger than 50000", sized(65535));
  SectionSpec beyond = Text("Beyond the end", Numbered(3));
  beyond.block_position = 0xFFFFFF00;
  add("multi-block-past-end", "empty", R"(Top= 1/0 )", Multi(with({beyond, three[1]})));
  add("multi-block-0", "empty", R"(Top= 1/0 )", Multi(with({Text("Empty", {}), three[1]})));
  // A block that runs past the end of the file: what is there is shown.
  SectionSpec runs_over = Text("Runs over", Numbered(20));
  runs_over.block_size = 50000;
  add("multi-block-runs-over", "empty", R"(Top= 1/[0-9]+ )", Multi(with({runs_over, three[1]})));
  SectionSpec xs = Text(std::string(40, 'X'), Numbered(5));
  xs.record.title_length = 255;
  xs.record.print_enabled = 200;
  xs.record.text_fg = xs.record.text_bg = 255;
  xs.record.status_fg = 99;
  xs.record.status_bg = 16;
  SectionSpec ys = Text(std::string(40, 'Y'), Numbered(5));
  ys.record.title_length = 41;
  ys.record.text_fg = 16;
  ys.record.text_bg = 0;
  DocumentSpec out_of_range = with({xs, ys});
  out_of_range.header.title = std::string(60, 'T');
  out_of_range.header.title_length = 255;
  out_of_range.header.title_fg = out_of_range.header.title_bg = 255;
  out_of_range.header.backdrop_fg = out_of_range.header.backdrop_bg = 255;
  out_of_range.header.backdrop_char = 0;
  add("multi-fields-out-of-range", "menu", R"(XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX)",
      Multi(out_of_range));
  DocumentSpec control = with({Text("S1 \x1b]2;HACKED\x07"s, Numbered(5)),
                               Text("S2 \x1b[2J\x1b[?1049l\x9b"s, Numbered(5)),
                               Text("S3 \r\n\x00\x08\x7f"s, Numbered(5))});
  control.header.title =
      "\x1b]0;HACKED\x07\x1b[31m\x1b"
      "c title"s;
  add("multi-control-titles", "menu", R"(S1 ←\]2;HACKED•)", Multi(control));

  // Truncations of a multi-section file, each with a trailer that holds.
  DocumentSpec no_filler = with(three);
  no_filler.filler = false;
  const size_t container = Multi(no_filler).size() - format::kTrailerSize - size;
  const auto cut = [&](size_t at, Trailer trailer) {
    DocumentSpec d = with(three);
    d.cut = at;
    d.trailer = trailer;
    return Multi(d);
  };
  add("multi-cut-in-header", "refused", "200|cut short", cut(30, Trailer::kChecksum));
  add("multi-cut-in-blocks", "refused", "201|section table",
      cut(format::kDocumentHeaderSize + 100, Trailer::kChecksum));
  add("multi-cut-in-table", "refused", "201|section table",
      cut(container - 40, Trailer::kChecksum));
  add("multi-cut-at-filler", "menu", R"(Third section)", Multi(no_filler));
  add("multi-cut-plain", "warning", "", cut(container - 40, Trailer::kZeros));
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  return test_support::WriteBytes(path.string(), bytes);
}

int WriteCases(const std::string& stub_path, const std::string& dir) {
  std::ifstream in(stub_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "hostile_documents: cannot read %s\n", stub_path.c_str());
    return 1;
  }
  const Bytes stub((std::istreambuf_iterator<char>(in)), {});
  std::vector<Case> cases;
  OneSectionCases(stub, &cases);
  MultiSectionCases(stub, &cases);
  for (const Case& c : cases) {
    const std::filesystem::path path = std::filesystem::path(dir) / c.name;
    if (!Write(path, c.file) || chmod(path.c_str(), 0755) != 0) {
      std::fprintf(stderr, "hostile_documents: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\t%s\t%s\n", c.name.c_str(), c.expect.c_str(), c.detail.c_str());
  }
  return 0;
}

// Small documents for the fuzz targets: the tool's target reads them as they are (DocumentOffset
// 0, or the stamp), the viewer's behind its own stand-in stub of 1024 bytes.
std::vector<std::pair<std::string, Bytes>> SeedDocuments(const Bytes& stub) {
  const auto multi = [&](std::vector<SectionSpec> sections, std::optional<uint8_t> count = {}) {
    DocumentSpec d = Spec(stub, std::move(sections));
    d.count = count;
    return Multi(d);
  };
  SectionSpec big = Text("A", Numbered(2));
  big.block_size = 50000;
  SectionSpec far = Text("B", Numbered(2));
  far.block_position = 0xFFFFFFF0;
  return {
      {"one", One(stub, Text("Section", Numbered(12)))},
      {"one-control", One(stub, Text("Section", {"\x1b[2J\x1b]0;x\x07", "\x9b"}))},
      {"one-empty", One(stub, Raw("Section", {}))},
      {"multi", multi({Text("A", Numbered(stub.empty() ? 5 : 30)), Text("B", Numbered(3)),
                       Text("C", Lines(4, ""))})},
      {"multi-over", multi({big, far})},
      {"multi-251", multi({Text("S", {"x"}), Text("S", {"x"}), Text("S", {"x"})}, 251)},
  };
}

int WriteSeeds(const std::string& corpus) {
  const std::filesystem::path root(corpus);
  bool ok = true;
  for (const auto& [name, data] : SeedDocuments({}))
    ok &= Write(root / "document_tool_fuzz" / name, data);
  // A stand-in stub of 520 bytes with the offset marker, for the tool's stamp search.
  Bytes stamped(520, 0x90);
  std::memcpy(stamped.data() + 100, format::kDocumentOffsetMarker,
              format::kDocumentOffsetMarkerSize);
  format::PutU32(stamped.data() + 100 + format::kDocumentOffsetMarkerSize, 520);
  ok &= Write(root / "document_tool_fuzz" / "stamped", One(stamped, Text("Section", Numbered(3))));

  const Bytes stub(1024, 0x90);
  for (auto [name, data] : SeedDocuments(stub)) {
    data.erase(data.begin(), data.begin() + static_cast<ptrdiff_t>(stub.size()));
    Bytes read = {0x00};
    read.insert(read.end(), data.begin(), data.end());
    ok &= Write(root / "document_fuzz" / (name + "-read"), read);
    ok &= Write(root / "document_diff_fuzz" / (name + "-read"), read);
    // The whole run sequence with each key script.
    for (int script = 0; script < 8; ++script) {
      Bytes run = {static_cast<uint8_t>(1 | script << 1)};
      run.insert(run.end(), data.begin(), data.end());
      ok &= Write(root / "document_fuzz" / (name + "-run" + std::to_string(script)), run);
    }
  }
  const std::pair<const char*, std::string> texts[] = {
      {"plain", "\x00Hello\nworld\r\nthird line\rfourth\n"s},
      {"tabs",
       "\x00"
       "a\tb\tc\n\t\tindented\n"s},
      {"wrap", "\x00"s +
                   [] {
                     std::string words;
                     for (int i = 0; i < 40; ++i)
                       words += "word ";
                     return words;
                   }() +
                   "\n" + std::string(200, 'x') + "\n"},
      {"nowrap", "\x02"s + std::string(81, 'y') + "\n"},
      {"utf8",
       "\x00"
       "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x82 \xCE\xA3 \xC2\xBD\n"s},
      {"bom", "\x00\xEF\xBB\xBFwith a byte-order mark\n"s},
      {"cp437", "\x01\xB0\xB1\xB2 \x80\x81 \x01\x02\n"s},
      {"bad-utf8", "\x00\xC3(\x20\xED\xA0\x80\n"s},
      {"omega", "\x00the line end \xCE\xA9\n"s},
  };
  for (const auto& [name, text] : texts)
    ok &= Write(root / "text_input_fuzz" / name, Bytes(text.begin(), text.end()));
  const std::pair<const char*, std::string> keys[] = {
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;5A"},
      {"function", "\x1bOP\x1b[11~\x1b[24~\x1b[[A\x1b[15;2~"},
      {"paging", "\x1b[5~\x1b[6~\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7$"},
      {"alt",
       "\x1bp\x1b"
       "d\x1bO\x1b\x1b\x1b"},
      {"mouse-sgr", "\x1b[<0;40;12M\x1b[<0;40;12m\x1b[<32;40;8M\x1b[<64;1;1M\x1b[<2;5;5M"},
      {"mouse-x10", "\x1b[M @@\x1b[M#@@\x1b[M`@@"},
      {"mouse-rxvt", "\x1b[32;10;10M"},
      {"utf8", "\xC3\xA9\xC3\xBC\xE2\x96\x91\xCE\xB2x"},
      {"broken", "\x1b[12345678901234567890;\x1b[<;;M\xC3\x1b["},
  };
  for (const auto& [name, text] : keys)
    ok &= Write(root / "input_decoder_fuzz" / name, Bytes(text.begin(), text.end()));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "cases") return WriteCases(args[1], args[2]);
  if (args.size() == 2 && args[0] == "seeds") return WriteSeeds(args[1]);
  std::fprintf(stderr,
               "usage: hostile_documents cases STUB OUTDIR\n"
               "       hostile_documents seeds CORPUS\n");
  return 2;
}
