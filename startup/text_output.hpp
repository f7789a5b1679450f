// startup/text_output.hpp - the document as plain text on standard output, and the texts of
// --help and --version.
#pragma once

namespace startup {

// Reads the document (OpenDocument) and writes its text to standard output in the platform's
// output encoding, each line ended by a line feed. A one-section document writes its lines; a
// document of several writes each section under its title, underlined, with a blank line
// between sections, or only the lines of section only_section when that is not 0. Control
// bytes are written as the glyphs the screen shows for them, never as themselves.
void WriteDocumentText(int only_section);

// What the file is, its sections, the keys and the options (reads the document).
void WriteHelp();
// The viewer's version and the target it was built for.
void WriteVersion();

// Ends the program with the usage exit code when the document has no section of that number.
void CheckSectionAsked(int section);

// Writes what is still held back; a write that failed ends the program with its error.
void FinishOutput();

}  // namespace startup
