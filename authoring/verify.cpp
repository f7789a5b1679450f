// authoring/verify.cpp - verify: structure, text, checksum and program part, each said plainly.
//
// The self-check's checksum sums only the first and last 512 bytes, so a change in between (in
// the viewer's code or in a section's text) leaves it holding; the report says so rather than
// calling such a file sound on its strength. The program part is what runs: it is only called
// genuine when its SHA-256 is that of a stub this tool's build made.
#include "authoring/verify.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>
#include <vector>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "authoring/error.hpp"
#include "authoring/escape.hpp"
#include "authoring/files.hpp"
#include "authoring/stub_hashes.hpp"

namespace authoring {

namespace {

// Checks one document file and reports on its structure, text, checksum and program part, as JSON
// or as lines of text. VerifyDocument parses the file, has CheckProgramPart hash the bytes before
// the document and look the hash up in the stub table, then joins the findings into one verdict.
// Both forms of output are written from the same findings and return the same exit code, so a new
// condition belongs before the point where they part.
constexpr const char* kUnknownProgram =
    "the program part is not a selfdoc viewer this tool knows: do not run it";
constexpr const char* kChecksumCovers =
    "it covers only the first and last 512 bytes of the file: a change elsewhere, in the "
    "viewer's code or in a section's text, leaves it holding";

// The text takes 11 bytes with its end mark ("0x", eight digits, a null), so 16 are enough: 255
// gives 0x000000FF.
std::string Hex32(uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", v);
  return buffer;
}

// The claims are what the program says of itself and never make it genuine; only a hash match
// does. known is filled only on a match, and why only without one.
struct ProgramPart {
  bool genuine = false;
  std::string sha256;
  uint32_t size = 0;
  StubIdentity claims;
  KnownStub known;
  std::string why;  // why it is not genuine, when it is not
};

ProgramPart CheckProgramPart(const Bytes& file, const ParsedDocument& d,
                             const std::string& tool_path) {
  ProgramPart p;
  // An offset past the end must be caught here, since the hash and the copy below both read that
  // many bytes from the start of the file.
  if (d.offset == 0 || d.offset > file.size()) {
    p.why = "no program part was found";
    return p;
  }
  p.size = d.offset;
  p.sha256 = Sha256Hex(file.data(), d.offset);
  // A copy of the program bytes alone, so that the stamp is not searched for in the document
  // behind them.
  Bytes program(file.begin(), file.begin() + d.offset);
  std::optional<size_t> stamp = FirstOffsetStamp(program);
  // Read before the table is looked for, so that the report can show the claims even when there is
  // no table to compare with.
  if (stamp) p.claims = ReadStubIdentity(program, *stamp);
  const std::string table = FindStubHashes(tool_path);
  if (table.empty()) {
    p.why = "this tool has no table of genuine stubs (" + std::string(kStubHashesName) +
            " beside it or in ../lib/selfdoc)";
    return p;
  }
  // The first entry with the same hash decides, and the version and target reported come from that
  // entry, not from the file's own claims.
  for (const KnownStub& s : ReadStubHashes(table)) {
    if (s.sha256 == p.sha256) {
      p.genuine = true;
      p.known = s;
      return p;
    }
  }
  p.why = "its SHA-256 is none of the " + Escaped(table) + " stubs'";
  return p;
}

// The version and target come from the file as they are, so whoever prints this to a terminal has
// to escape it.
std::string Claim(const StubIdentity& id) {
  return "selfdoc viewer " + id.version + " (" + id.target + ")";
}

}  // namespace

int VerifyDocument(const std::string& path, std::optional<uint32_t> offset, bool json,
                   const std::string& tool_path, std::ostream& out) {
  const Bytes file = ReadDocumentFile(path);
  const ParsedDocument d = ParseDocument(file, offset);
  const ProgramPart program = CheckProgramPart(file, d, tool_path);
  int lines = 0;
  // Starts from d.readable because a document that could not be read may have no sections, and the
  // loop would then find nothing to object to.
  bool decoded_to_end = d.readable;
  for (const ParsedSection& s : d.sections) {
    lines += s.decoded.lines_in_block;
    // A block shorter than its stated size counts as not decoded to its end, even if the decoder
    // itself stopped cleanly.
    if (s.decoded.unfinished || s.block.size() != s.block_size) decoded_to_end = false;
  }
  // A checksum that could not be determined counts as not holding, so such a file is never
  // reported as sound.
  const bool checksum_holds = d.checksum_known && d.stored_checksum == d.computed_checksum;
  // The checksum has a line of its own: a file whose only damage is in the checksum's blocks
  // has a sound structure.
  std::vector<std::string> structure_problems;
  // rfind with position 0 tests only the start of the text, so just the problems that begin with
  // kChecksumProblem are left out.
  for (const std::string& p : d.problems)
    if (p.rfind(kChecksumProblem, 0) != 0) structure_problems.push_back(p);
  const bool structure_sound = d.readable && structure_problems.empty();
  // All four must hold. A file with a matching checksum and clean structure is still not sound
  // when its program part is unknown.
  const bool sound = structure_sound && decoded_to_end && checksum_holds && program.genuine;
  const std::string verdict = program.genuine ? "genuine selfdoc viewer " + program.known.version +
                                                    " (" + program.known.target + ")"
                                              : kUnknownProgram;

  if (json) {
    nlohmann::ordered_json j;
    // The path goes in unescaped, as the dump below does the escaping; Escaped here would escape
    // it twice.
    j["file"] = path;
    j["sound"] = sound;
    j["structure"] = {{"sound", structure_sound},           {"document_offset", d.offset},
                      {"offset_stamped", d.offset_stamped}, {"section_count", d.section_count},
                      {"problems", structure_problems},     {"notes", d.notes}};
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    for (const ParsedSection& s : d.sections)
      sections.push_back(
          {{"lines", s.decoded.lines_in_block},
           {"block_size", s.block_size},
           {"decoded_to_end", !s.decoded.unfinished && s.block.size() == s.block_size}});
    j["sections"] = sections;
    j["checksum"] = {{"holds", checksum_holds},
                     {"stored", d.stored_checksum},
                     {"computed", d.computed_checksum},
                     {"covers", "the first and last 512 bytes only"}};
    nlohmann::ordered_json p = {
        {"genuine", program.genuine}, {"size", program.size}, {"sha256", program.sha256}};
    // A reader of the JSON finds either version and target or why, depending on genuine.
    if (program.genuine) {
      p["version"] = program.known.version;
      p["target"] = program.known.target;
    } else {
      p["why"] = program.why;
    }
    if (program.claims.present)
      p["claims"] = {{"version", program.claims.version}, {"target", program.claims.target}};
    j["program_part"] = p;
    j["verdict"] = verdict;
    // ASCII only: every name and value from the file reaches the terminal as \u escapes.
    out << j.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return sound ? kExitOk : kExitError;
  }

  // The path may hold control characters, so every line of the text report uses this escaped form.
  const std::string name = Escaped(path);
  for (const std::string& p : structure_problems)
    out << name << ": problem: " << p << "\n";
  for (const std::string& n : d.notes)
    out << name << ": note: " << n << "\n";
  if (structure_sound) {
    out << name << ": structure: sound (" << int{d.section_count} << " section"
        << (d.section_count == 1 ? "" : "s") << " at DocumentOffset " << d.offset
        << ", every record and block inside the file)\n";
  } else {
    out << name << ": structure: not sound\n";
  }
  if (d.readable)
    out << name << ": text: "
        << (decoded_to_end ? "every section decodes to its end"
                           : "not every section decodes to its end")
        << " (" << lines << " line" << (lines == 1 ? "" : "s") << ")\n";
  // With no known checksum this line is left out, though the file still ends as not sound.
  if (d.checksum_known) {
    out << name << ": checksum: ";
    if (checksum_holds) {
      out << "holds (" << Hex32(d.stored_checksum) << ")";
    } else {
      out << "does not match (the trailer says " << Hex32(d.stored_checksum)
          << ", the bytes sum to " << Hex32(d.computed_checksum) << ")";
    }
    out << "; " << kChecksumCovers << "\n";
  }
  out << name << ": program part: " << verdict;
  if (!program.genuine) {
    out << " (" << program.why;
    // Shown only for a program that is not genuine, as a genuine one is already named in the
    // verdict from the table.
    if (program.claims.present) out << "; it claims to be " << Escaped(Claim(program.claims));
    out << ")";
  }
  out << "\n";
  if (sound) {
    out << name << ": sound (the viewer is genuine; no check covers the text between the "
        << "checksum's blocks)\n";
  } else {
    out << name << ": not sound\n";
  }
  return sound ? kExitOk : kExitError;
}

}  // namespace authoring
