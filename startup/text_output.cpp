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

void PutNumber(int number) {
  Put(platform::IntToText(number));
}

// The section whose block ReadSectionBlock has read: decoded, written, released.
void PutCurrentSection() {
  decode::AllocateLineTable();
  DecodeSectionBlock();
  ReleaseSectionBlock();
  for (int k = 1; k <= decode::LineCount; ++k)
    PutLine(decode::Line(k));
  decode::ReleaseLineTable();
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
    // Section numbers have at most three digits.
    if (i >= 100) line[n++] = static_cast<char>('0' + i / 100);
    if (i >= 10) line[n++] = static_cast<char>('0' + i / 10 % 10);
    line[n++] = static_cast<char>('0' + i % 10);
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
    bool first = true;
    for (int i = 1; i <= SectionCount; ++i) {
      const uint8_t* record = SectionRecordAt(i);
      if (!Printable(record)) continue;
      if (!first) PutRaw("\n");
      first = false;
      PutUnderlined(SectionTitle(record));
      ReadSection(i);
      PutCurrentSection();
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
  PutLine(" [--text] [--section N] [-h|--help] [--version]");
  PutRaw("\n");
  PutName();
  PutLine(" is a self-displaying document. Run it in a terminal of at least 80 x 24");
  PutLine("to read it; when its output goes to a file or a pipe, it writes its text there");
  PutLine("(but the sections its author allows no printing or saving).");
  PutRaw("\n");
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
  PutRaw("\n");
  PutLine("Keys in the text:");
  PutLine("  Up, Down, j, k             one line");
  PutLine("  PgUp, PgDn, b, Space       one page");
  PutLine("  Home, End                  the first or last page");
  PutLine("  F or /                     find a text (from line 1; a to z in either case)");
  PutLine("  N                          find the next place");
  PutLine("  G                          go to a line number");
  PutLine("  M, P, Alt-P, Alt-D         print or save the section, where it allows that");
  PutLine("  F1 or ?                    the help window");
  PutLine("  Q or Esc                   leave the section");
  PutLine("  In a prompt: Enter takes the text, Esc leaves it, Ctrl-U empties it.");
  PutLine("Keys on the contents menu:");
  PutLine("  Up, Down, PgUp, PgDn, Home, End, or a title's capital letter: choose");
  PutLine("  Enter                      read the section");
  PutLine("  Esc                        leave the document");
  PutRaw("\n");
  PutLine("Options:");
  PutLine("  --text                     write the text to standard output, even on a terminal");
  PutLine("  --section N                open section N; with --text, write only its text");
  PutLine("  -h, --help                 show this help");
  PutLine("  --version                  show the viewer's version and target");
  PutRaw("\n");
  PutLine("Exit status: 0 done; 2 a wrong option or section, or TERM not set; 12 too little");
  PutLine("memory; 25 no terminal, or one of a type not known; 200 to 202 a damaged file;");
  PutLine("any other the number of the system's error that stopped it.");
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
