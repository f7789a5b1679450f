// authoring/document_json.cpp - the JSON form of inspect, written with nlohmann::json.
#include "authoring/document_json.hpp"

#include <nlohmann/json.hpp>

#include "authoring/cp437_text.hpp"
#include "authoring/pc_target.hpp"

namespace authoring {

namespace {

// Turns an already parsed document into one indented JSON object. InspectJson takes nearly every
// value from the ParsedDocument; the raw bytes serve only to name the target and the program kind,
// which depend on the stub's length as well. Titles pass through Cp437ToUtf8, since JSON strings
// are UTF-8.
nlohmann::json ColorsJson(Colors c) {
  return {{"fg", c.fg}, {"bg", c.bg}};
}

}  // namespace

std::string StubTarget(const Bytes& file, uint32_t stub_size) {
  // The stub's length is tested as well as the file's, so that bytes 18 and 19 belong to the stub
  // and not to what follows it. Bytes 0xB7 0x00 there give 183.
  if (stub_size >= 20 && file.size() >= 20 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' &&
      file[3] == 'F') {
    // e_machine, a u16 at byte 18 (both ELF classes), little-endian on these machines.
    const unsigned machine = file[18] | file[19] << 8;
    if (machine == 62) return "linux-x86_64";
    if (machine == 183) return "linux-aarch64";
    if (machine == 3) return "linux-i386";
    return "linux-unknown";
  }
  // A PE file begins with MZ too, so the kind is asked first and plain MZ is left to mean DOS.
  switch (KindOfProgram(file, stub_size)) {
    case ProgramKind::kCombined:
      return "pc";
    case ProgramKind::kPe:
      return WindowsMachine(file);
    default:
      break;
  }
  if (stub_size >= 2 && file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') return "dos";
  return "unknown";
}

std::string InspectJson(const std::string& path, const Bytes& file, const ParsedDocument& d) {
  nlohmann::json out;
  out["file"] = path;
  out["file_size"] = d.file_size;
  out["stub_size"] = d.offset;
  out["offset_stamped"] = d.offset_stamped;
  out["target"] = StubTarget(file, d.offset);
  out["program"] = ProgramKindName(KindOfProgram(file, d.offset));
  out["readable"] = d.readable;
  out["section_count"] = d.section_count;
  out["title"] = Cp437ToUtf8(d.title);
  // With a single section these three keys are absent, so a script must test for them.
  if (d.readable && d.section_count > 1) {
    out["title_colors"] = ColorsJson(d.title_colors);
    out["backdrop_colors"] = ColorsJson(d.backdrop_colors);
    out["backdrop_char"] = d.backdrop_char;
  }
  // False also when the checksum is not known; the missing checksum keys below tell that case from
  // a mismatch.
  out["checksum_ok"] = d.checksum_known && d.stored_checksum == d.computed_checksum;
  if (d.checksum_known) {
    out["stored_checksum"] = d.stored_checksum;
    out["computed_checksum"] = d.computed_checksum;
  }
  // Made an array at once, so that a document without sections gives [] and not null.
  nlohmann::json sections = nlohmann::json::array();
  for (const ParsedSection& s : d.sections) {
    sections.push_back({{"title", Cp437ToUtf8(s.title)},
                        {"lines", s.decoded.lines_in_block},
                        {"print", s.print_enabled != 0},
                        {"text_colors", ColorsJson(s.text_colors)},
                        {"status_colors", ColorsJson(s.status_colors)},
                        {"block_position", s.block_position},
                        {"block_size", s.block_size}});
  }
  out["sections"] = sections;
  out["problems"] = d.problems;
  out["notes"] = d.notes;
  // A file name need not be UTF-8; its odd bytes become U+FFFD rather than an exception.
  return out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace authoring
