// startup/text_output.cpp - the document as plain text on standard output, --help and --version.
//
// This is what a document does when it cannot take over a screen (its output goes to a file or
// a pipe) or is asked for its text: the sections are read and decoded exactly as for the viewer,
// and the lines go out one by one through the platform, in the encoding the platform's tools
// read.
#include "startup/text_output.hpp"

#include "decode/line_table.hpp"
#include "document/document.hpp"
#include "kit/output.hpp"
#include "kit/strings.hpp"
#include "platform/platform.hpp"
#include "startup/arguments.hpp"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "0.1.0"
#endif

namespace startup {

namespace {

// Text is encoded and handed over in pieces of at most this many characters.
constexpr int kPiece = 96;

void Check(int error) {
  if (error != 0) platform::FailProgram(error, "standard output", nullptr);
}

// Writes the text; in code page 437 output the control bytes, which a file of that code page
// cannot show as glyphs, become "?" (and byte 0 a blank), as on a terminal without UTF-8.
void Put(platform::TextView text) {
  const platform::TextEncoding encoding = platform::OutputEncoding();
  uint8_t encoded[kPiece * platform::kEncodedCharMax];
  for (int start = 0; start < text.length; start += kPiece) {
    const int n = text.length - start < kPiece ? text.length - start : kPiece;
    uint8_t piece[kPiece];
    for (int i = 0; i < n; ++i) {
      uint8_t c = text[start + i];
      if (encoding == platform::TextEncoding::kCp437 && (c < 32 || c == 127))
        c = c == 0 ? ' ' : '?';
      piece[i] = c;
    }
    const int length = platform::EncodeText(platform::TextView(piece, n), encoding, encoded);
    Check(platform::WriteStandardOutput(encoded, static_cast<uint32_t>(length)));
  }
}

// The program's own bytes (line ends, an escaped name), written as they are.
void PutRaw(const char* text) {
  uint32_t n = 0;
  while (text[n] != 0)
    ++n;
  Check(platform::WriteStandardOutput(reinterpret_cast<const uint8_t*>(text), n));
}

// The name the program was run as, in the form the platform's messages show it.
void PutName() {
  PutRaw(platform::ShownProgramName());
}

void PutLine(platform::TextView text) {
  Put(text);
  PutRaw("\n");
}

// Writes each line of the text (every one ended by a line feed) as PutLine does.
void PutLines(const char* text) {
  while (*text != 0) {
    int n = 0;
    while (text[n] != '\n')
      ++n;
    PutLine(platform::TextView(reinterpret_cast<const uint8_t*>(text), n));
    text += n + 1;
  }
}

void PutNumber(int number) {
  Put(platform::IntToText(number));
}

// Decodes the section whose block ReadSectionBlock has read, and releases the block.
void DecodeCurrentSection() {
  decode::AllocateLineTable();
  DecodeSectionBlock();
  ReleaseSectionBlock();
}

// Writes the decoded lines and releases them; whether the last one is empty (or there is
// none).
bool PutDecodedLines() {
  bool empty = true;
  for (int k = 1; k <= decode::LineCount; ++k) {
    const platform::TextView line = decode::Line(k);
    PutLine(line);
    empty = line.length == 0;
  }
  decode::ReleaseLineTable();
  return empty;
}

// The section whose block ReadSectionBlock has read: decoded, written, released.
void PutCurrentSection() {
  DecodeCurrentSection();
  PutDecodedLines();
}

void PutUnderlined(platform::TextView title) {
  PutLine(title);
  PutLine(platform::PadLeft("", title.length, '='));
}

// The section of a document of several, read from its record.
void ReadSection(int i) {
  MakeSectionCurrent(i);
  ReadSectionBlock();
}

// Whether line is title: after blanks and a heading's # marks, the title (a run of blanks in
// the line standing for the one blank of the title), then nothing but blanks and # marks; with
// prefix, the title then the line's end or a blank.
bool ShowsTitle(platform::TextView line, platform::TextView title, bool prefix) {
  int i = 0;
  while (i < line.length && (line[i] == ' ' || line[i] == '#'))
    ++i;
  int t = 0;
  while (t < title.length && i < line.length && line[i] == title[t]) {
    ++i;
    while (title[t] == ' ' && i < line.length && line[i] == ' ')
      ++i;
    ++t;
  }
  if (t < title.length) return false;
  if (prefix) return i == line.length || line[i] == ' ';
  while (i < line.length && (line[i] == ' ' || line[i] == '#'))
    ++i;
  return i == line.length;
}

// Whether the decoded section shows its own title at its start, so that the text output need
// not add it: one of its first three lines is the title (the third: a manual page's header
// line and a blank line come before NAME). A line that only begins with it is text.
bool SectionShowsTitle(platform::TextView title) {
  for (int k = 1; k <= decode::LineCount && k <= 3; ++k)
    if (ShowsTitle(decode::Line(k), title, false)) return true;
  return false;
}

// Whether title is "BASE (N)" where the title before is BASE or "BASE (M)": a part the build
// cut from the section before.
bool ContinuesTitle(platform::TextView title, platform::TextView before) {
  int base = title.length;
  while (base > 0 && title[base - 1] != '(')
    --base;
  base -= 2;
  return base > 0 && title[title.length - 1] == ')' && title[base] == ' ' &&
         ShowsTitle(before, platform::TextView(title.chars, base), true);
}

// The author's wish of a section (its record's print setting): one that may not be printed or
// saved is not written as text either. The wish is not a lock: the tool extracts any section.
bool Printable(const uint8_t* record) {
  return record != nullptr && record[format::kRecordPrintEnabled] != 0;
}

// What the author's setting means for the text output, said after a section's number.
constexpr char kWithheld[] = " withheld from the text: its author allows no printing or saving";
// The list of withheld sections stops growing here, so that the line stays whole.
constexpr int kWithheldListMax = 200;

// Ends the program with a usage error of the message; argument texts may hold any byte.
[[noreturn]] void Refuse(const platform::String& message) {
  char text[platform::String::kCapacity + 1];
  for (int i = 0; i < message.length; ++i)
    text[i] = static_cast<char>(message[i]);
  text[message.length] = 0;
  platform::FailProgram(kUsageExit, nullptr, text);
}

// Section i may be written as text: its record's print setting is on (in a document of one
// section, the only record's).
bool SectionPrintable(int i) {
  return Printable(SectionCount == 1 ? CurrentSection() : SectionRecordAt(i));
}

// Copies text into line from n on; returns the new end.
int PutText(char* line, int n, const char* text) {
  while (*text != 0)
    line[n++] = *text++;
  return n;
}

// Names the sections left out in one line on standard error: "section 2 withheld ..." or
// "sections 2, 5, 7 withheld ...", the list cut with "..." where the line would be full.
void SayWithheld() {
  int count = 0;
  for (int i = 1; i <= SectionCount; ++i)
    count += SectionPrintable(i) ? 0 : 1;
  if (count == 0) return;
  char line[kWithheldListMax + sizeof kWithheld + 16];
  int n = PutText(line, 0, count == 1 ? "section" : "sections");
  for (int i = 1, named = 0; i <= SectionCount; ++i) {
    if (SectionPrintable(i)) continue;
    n = PutText(line, n, named++ == 0 ? " " : ", ");
    if (n > kWithheldListMax) {
      n = PutText(line, n, "...");
      break;
    }
    // At most three digits (250 sections), which the line's room allows for.
    const platform::String number = platform::IntToText(i);
    for (int k = 0; k < number.length; ++k)
      line[n++] = static_cast<char>(number[k]);
  }
  n = PutText(line, n, kWithheld);
  line[n] = 0;
  platform::SayOnStandardError(line);
}

}  // namespace

void CheckSectionAsked(int section) {
  if (section == 0 || section <= SectionCount) return;
  platform::String message("--section ");
  message.Append(platform::IntToText(section));
  if (SectionCount == 1) {
    message.Append(": the document has one section only");
  } else {
    message.Append(": the document has sections 1 to ");
    message.Append(platform::IntToText(SectionCount));
  }
  Refuse(message);
}

void WriteDocumentText(int only_section) {
  OpenDocument();
  CheckSectionAsked(only_section);
  if (only_section != 0 && !SectionPrintable(only_section)) {
    platform::String message("--section ");
    message.Append(platform::IntToText(only_section));
    message.Append(kWithheld);
    Refuse(message);
  }
  if (SectionCount == 1) {
    if (SectionPrintable(1)) PutCurrentSection();
  } else if (only_section != 0) {
    ReadSection(only_section);
    PutCurrentSection();
    ReleaseCurrentSection();
  } else {
    // Sections are told apart by their titles, each underlined after a blank line, unless a
    // section shows its title itself (it begins with its heading): then a blank line parts it
    // from the one before only where that one does not end in one. A part the build cut from
    // the one written before ("Options (2)" after "Options") goes on with nothing between
    // them, so that a long text written out is the text it was built from.
    bool first = true;
    bool ended_empty = true;
    const uint8_t* before = nullptr;  // the record of the section written last
    for (int i = 1; i <= SectionCount; ++i) {
      const uint8_t* record = SectionRecordAt(i);
      if (!Printable(record)) {
        before = nullptr;
        continue;
      }
      ReadSection(i);
      DecodeCurrentSection();
      const platform::TextView title = SectionTitle(record);
      if (before != nullptr && ContinuesTitle(title, SectionTitle(before))) {
        // Nothing between the parts.
      } else if (!SectionShowsTitle(title)) {
        if (!first) PutRaw("\n");
        PutUnderlined(title);
      } else if (!ended_empty) {
        PutRaw("\n");
      }
      first = false;
      before = record;
      ended_empty = PutDecodedLines();
      ReleaseCurrentSection();
    }
  }
  if (only_section == 0) SayWithheld();
  CloseDocument();
}

void WriteHelp() {
  OpenDocument();
  Put("Usage: ");
  PutName();
  PutLines(" [--text] [--section N] [-h|--help] [--version]\n\n");
  PutName();
  PutLines(
      " is a self-displaying document. Run it in a terminal of at least 80 x 24\n"
      "to read it; when its output goes to a file or a pipe, it writes its text there\n"
      "(but the sections its author allows no printing or saving).\n"
      "\n");
  if (SectionCount == 1) {
    PutLine("The document has one section.");
  } else {
    // A document may have no title of its own; its sections are listed all the same.
    if (DocumentTitle.length > 0) {
      Put("Document: ");
      PutLine(DocumentTitle);
    }
    Put("Sections (");
    PutNumber(SectionCount);
    PutLine("):");
    for (int i = 1; i <= SectionCount; ++i) {
      const platform::String number = platform::IntToText(i);
      Put(platform::PadLeft("", 5 - number.length, ' '));
      Put(number);
      Put("  ");
      PutLine(SectionTitle(SectionRecordAt(i)));
    }
  }
  CloseDocument();
  PutLines(
      "\n"
      "Keys in the text:\n"
      "  Up, Down, j, k             one line\n"
      "  PgUp, PgDn, b, Space       one page\n"
      "  Home, End                  the first or last page\n"
      "  F or /                     find a text (from line 1; a to z in either case)\n"
      "  N                          find the next place\n"
      "  G                          go to a line number\n"
      "  M, P, Alt-P, Alt-D         print or save the section, where it allows that\n"
      "  F1 or ?                    the help window\n"
      "  Q or Esc                   leave the section\n"
      "  In a prompt: Enter takes the text, Esc leaves it, Ctrl-U empties it.\n"
      "Keys on the contents menu:\n"
      "  Up, Down, PgUp, PgDn, Home, End, or a title's capital letter: choose\n"
      "  Enter                      read the section\n"
      "  Esc                        leave the document\n"
      "\n"
      "Options:\n"
      "  --text                     write the text to standard output, even on a terminal\n"
      "  --section N                open section N; with --text, write only its text\n"
      "  -h, --help                 show this help\n"
      "  --version                  show the viewer's version and target\n"
      "\n"
      "Exit status: 0 done; 2 a wrong option or section, or TERM not set; 12 too little\n"
      "memory; 25 no terminal, or one of a type not known; 200 to 202 a damaged file;\n"
      "any other the number of the system's error that stopped it.\n");
}

void WriteVersion() {
  PutName();
  Put(": selfdoc viewer " SELFDOC_VERSION ", target ");
  PutRaw(platform::TargetName());
  PutRaw("\n");
}

void FinishOutput() {
  Check(platform::FlushStandardOutput());
}

}  // namespace startup
