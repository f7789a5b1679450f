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
  char text[platform::String::kCapacity + 1];
  for (int i = 0; i < message.length; ++i)
    text[i] = static_cast<char>(message[i]);
  text[message.length] = 0;
  platform::FailProgram(kUsageExit, nullptr, text);
}

void WriteDocumentText(int only_section) {
  OpenDocument();
  CheckSectionAsked(only_section);
  if (SectionCount == 1) {
    PutCurrentSection();
  } else if (only_section != 0) {
    ReadSection(only_section);
    PutCurrentSection();
    ReleaseCurrentSection();
  } else {
    for (int i = 1; i <= SectionCount; ++i) {
      if (i > 1) PutRaw("\n");
      PutUnderlined(SectionTitle(SectionRecordAt(i)));
      ReadSection(i);
      PutCurrentSection();
      ReleaseCurrentSection();
    }
  }
  CloseDocument();
}

void WriteHelp() {
  OpenDocument();
  Put("Usage: ");
  PutName();
  PutLine(" [--text] [--section N] [--help] [--version]");
  PutRaw("\n");
  PutName();
  PutLine(" is a self-displaying document. Run it in a terminal of at least 80 x 25");
  PutLine("to read it; when its output goes to a file or a pipe, it writes its text there.");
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
  PutLine("  --help                     show this help");
  PutLine("  --version                  show the viewer's version and target");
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
