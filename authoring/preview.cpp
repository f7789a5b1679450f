// authoring/preview.cpp - selfdoc preview: a document's screens without a terminal.
//
// The document is read exactly as its viewer reads it, by the same core: its self-check, its
// container reader, its decoder, its viewer and menu, with the headless backend in place of the
// terminal. The screen is taken each time the program shows it; the last one shown before a key
// is read is the screen after the previous key. A timed wait shows the screen too, so a damaged
// document previews its warning.
#include "authoring/preview.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "authoring/cli.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "authoring/escape.hpp"
#include "authoring/files.hpp"
#include "authoring/output_file.hpp"
#include "document/document.hpp"
#include "format/cp437.hpp"
#include "kit/kit.hpp"
#include "kit/program_name.hpp"
#include "kit/screen.hpp"
#include "menu/pick_list.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "startup/run_sequence.hpp"

namespace authoring {

namespace {

// Parses a key script, runs a document's viewer core in this process on the headless backend and
// renders the screens it shows. RunPreview drives it: ParseKeyScript makes the keys, StampedOffset
// finds the document unless an offset is given, RunPreviewScreens collects the screens and
// Formatted writes them in the chosen format. While the program runs, hooks file each screen under
// the number of keys used so far, so a screen's index is also its key's number. The headless,
// platform and startup state is global, so one run must finish before the next begins.
constexpr int kColumns = 80;
constexpr int kRows = 25;

// The PC's sixteen text colours.
constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// Scan codes of the letters, for Alt-letter (KeyCode 128 + scan code).
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Names match in exact case: "up" is no key name, so ParseKeyScript types it as u and p.
const std::map<std::string, uint8_t>& KeyNames() {
  namespace key = platform::key;
  static const std::map<std::string, uint8_t> names = {
      {"Up", key::kUp},
      {"Down", key::kDown},
      {"Left", key::kLeft},
      {"Right", key::kRight},
      {"PgUp", key::kPgUp},
      {"PgDn", key::kPgDn},
      {"Home", key::kHome},
      {"End", key::kEnd},
      {"Enter", key::kEnter},
      {"Esc", key::kEsc},
      {"Tab", 9},
      {"Space", key::kSpace},
      {"Backspace", key::kBackspace},
      {"MouseUp", key::kMouseUp},
      {"MouseDown", key::kMouseDown},
      {"MouseLeft", key::kMouseLeft},
      {"MouseRight", key::kMouseRight},
      {"RightButton", key::kRightButton},
      {"LeftButton", key::kLeftButton},
  };
  return names;
}

// A key name, or nothing when the word is none.
std::optional<uint8_t> NamedKey(const std::string& word) {
  auto it = KeyNames().find(word);
  if (it != KeyNames().end()) return it->second;
  if (word.size() >= 2 && word[0] == 'F') {
    const std::string digits = word.substr(1);
    // Whole strings are compared, so "F0", "F01" and "F11" are no key names and std::stoi meets
    // nothing but a number from 1 to 10. F10 gives kF1 + 9.
    if (digits == "1" || digits == "2" || digits == "3" || digits == "4" || digits == "5" ||
        digits == "6" || digits == "7" || digits == "8" || digits == "9" || digits == "10")
      return static_cast<uint8_t>(platform::key::kF1 + std::stoi(digits) - 1);
  }
  const bool alt = word.size() == 5 && word.rfind("Alt-", 0) == 0;
  const bool ctrl = word.size() == 6 && word.rfind("Ctrl-", 0) == 0;
  if (alt || ctrl) {
    // Clearing bit 0x20 makes a small letter a capital ('x' 0x78 becomes 0x58), so Alt-x and Alt-X
    // are one key. The range check then turns away digits and signs.
    const char letter = static_cast<char>(word.back() & ~0x20);
    if (letter >= 'A' && letter <= 'Z') {
      // The scan codes are indexed by letter, not sorted: Alt-A is 128 + 30 = 158, Alt-X is 128 +
      // 45 = 173.
      if (alt) return static_cast<uint8_t>(128 + kLetterScanCodes[letter - 'A']);
      // Ctrl-A to Ctrl-Z are the control codes 1 to 26, so Ctrl-I gives 9, the same code as Tab.
      return static_cast<uint8_t>(letter - 'A' + 1);
    }
  }
  return std::nullopt;
}

// The whole text is converted before the first key is added, so a character without a code page
// 437 equivalent leaves the keys as they were.
void AddTyped(const std::string& utf8, std::vector<ScriptKey>* keys) {
  std::string cp437;
  if (!Utf8ToCp437(utf8, &cp437))
    throw Error("--keys: '" + utf8 + "' holds a character that code page 437 has not");
  for (unsigned char c : cp437) {
    ScriptKey k;
    k.code = c;
    // From 128 up a code alone is ambiguous: 158 is Alt-A as a key and also a printable character.
    // The flag keeps them apart until RunPreviewScreens picks the matching push call.
    k.typed = c >= 128;
    k.name = c == ' ' ? "Space" : Cp437ToUtf8(std::string(1, static_cast<char>(c)));
    keys->push_back(k);
  }
}

std::string Glyph(uint8_t byte) {
  char out[4];
  return std::string(out, static_cast<size_t>(platform::Cp437ToUtf8(byte, out)));
}

// Working byte by byte is sound for UTF-8, since the bytes of a longer character are all 128 or
// more and match none of the cases. Apostrophes stay as they are, so the result suits element text
// but not a single-quoted attribute.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

PreviewScreen TakeScreen(const std::string& after) {
  PreviewScreen screen;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const platform::Cell& cell = platform::CellAt(column, row);
      // CellAt counts columns and rows from 1, the arrays from 0, row after row: column 3 of row 2
      // lands at 80 + 2 = 82.
      screen.chars[static_cast<size_t>((row - 1) * kColumns + column - 1)] = cell.ch;
      screen.attrs[static_cast<size_t>((row - 1) * kColumns + column - 1)] = cell.attr;
    }
  }
  screen.after = after;
  return screen;
}

// Runs of cells of one attribute along a row: (first column from 0, length, attribute).
struct Run {
  int column;
  int length;
  uint8_t attr;
};

// The runs of a row are in order, leave no gap and add up to 80 columns. The renderers rely on
// this to paint every cell once. The row counts from 0.
std::vector<Run> RunsOf(const PreviewScreen& screen, int row) {
  std::vector<Run> runs;
  for (int column = 0; column < kColumns; ++column) {
    const uint8_t attr = screen.attrs[static_cast<size_t>(row * kColumns + column)];
    if (!runs.empty() && runs.back().attr == attr) {
      ++runs.back().length;
    } else {
      runs.push_back(Run{column, 1, attr});
    }
  }
  return runs;
}

// Every cell adds one glyph, but a glyph may take several bytes, so the text's size is no measure
// of its width; use run.length for that.
std::string RunText(const PreviewScreen& screen, int row, const Run& run) {
  std::string text;
  for (int column = run.column; column < run.column + run.length; ++column)
    text += Glyph(screen.chars[static_cast<size_t>(row * kColumns + column)]);
  return text;
}

// ANSI numbers its colours red first where the PC puts blue first.
int AnsiColor(int color, bool background) {
  // The low three bits choose the hue and bit 3 the bright range: colour 1 (blue) as text is 30 +
  // 4 = 34, colour 12 as background is 100 + 1 = 101.
  static constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = color < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
  return base + kAnsiOrder[color & 7];
}

// Cell size and font of the SVG picture: a grid of 10 x 20 pixels, each run of text stretched to
// its cells, so that the rows line up in any monospaced font. At 17.2 pixels the line of DejaVu
// Sans Mono (ascent 0.928 em, descent 0.236 em) is the cell's 20, so box lines and shades meet
// from row to row; the baseline lies at its ascent, 16 pixels down.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 16;
constexpr int kScreenGap = 30;

void SvgScreen(const PreviewScreen& screen, int top, std::ostream& out) {
  // All backgrounds go out before any text, because SVG paints later elements over earlier ones: a
  // glyph that reaches past its cell would otherwise be cut by the next rectangle.
  for (int row = 0; row < kRows; ++row) {
    for (const Run& run : RunsOf(screen, row)) {
      // All four high bits are taken as colour, so bit 7 brightens the background and does not
      // blink. Attribute 0x1F gives palette entry 1 behind text in entry 15.
      out << "<rect x=\"" << run.column * kCellWidth << "\" y=\"" << top + row * kCellHeight
          << "\" width=\"" << run.length * kCellWidth << "\" height=\"" << kCellHeight
          << "\" fill=\"" << kPalette[(run.attr >> 4) & 15] << "\"/>\n";
    }
  }
  for (int row = 0; row < kRows; ++row) {
    for (const Run& run : RunsOf(screen, row)) {
      const std::string text = RunText(screen, row, run);
      // A run of spaces needs no text element, as its rectangle is already drawn.
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      out << "<text x=\"" << run.column * kCellWidth << "\" y=\""
          << top + row * kCellHeight + kBaseline << "\" textLength=\"" << run.length * kCellWidth
          << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" << kPalette[run.attr & 15] << "\">"
          << XmlEscaped(text) << "</text>\n";
    }
  }
}

std::string SvgOf(const std::vector<const PreviewScreen*>& screens) {
  // The gap lies between screens and not after the last: two screens take 2 * (500 + 30) - 30 =
  // 1030 pixels. The list must hold at least one screen, or the height is negative.
  const int height =
      static_cast<int>(screens.size()) * (kRows * kCellHeight + kScreenGap) - kScreenGap;
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kColumns * kCellWidth
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << kColumns * kCellWidth << " " << height
      << "\" font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace\" "
         "font-size=\"17.2\" xml:space=\"preserve\">\n";
  int top = 0;
  for (const PreviewScreen* screen : screens) {
    SvgScreen(*screen, top, out);
    top += kRows * kCellHeight + kScreenGap;
  }
  out << "</svg>\n";
  return out.str();
}

// The styles are inline, so the block needs no style sheet from the page around it.
std::string HtmlScreen(const PreviewScreen& screen) {
  std::ostringstream out;
  out << "<pre class=\"selfdoc-screen\" style=\"display:inline-block;margin:0;padding:0;"
         "line-height:1.164;font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,monospace;"
         "background:#000000\">";
  for (int row = 0; row < kRows; ++row) {
    for (const Run& run : RunsOf(screen, row)) {
      out << "<span style=\"color:" << kPalette[run.attr & 15]
          << ";background:" << kPalette[(run.attr >> 4) & 15] << "\">"
          << XmlEscaped(RunText(screen, row, run)) << "</span>";
    }
    out << "\n";
  }
  out << "</pre>\n";
  return out.str();
}

// The key's name goes in as it stands and may be "<" or "&", so the HTML branch of Formatted
// escapes the result.
std::string Heading(size_t index, const PreviewScreen& screen) {
  return "screen " + std::to_string(index) +
         (screen.after.empty() ? " (the first)" : " (after " + screen.after + ")");
}

std::string Formatted(const std::string& format, const PreviewRun& run,
                      const std::optional<int>& only) {
  std::vector<size_t> chosen;
  if (only) {
    // The number is used as an index without a check here; RunPreview has already refused one
    // outside the screens.
    chosen.push_back(static_cast<size_t>(*only));
  } else {
    for (size_t i = 0; i < run.screens.size(); ++i)
      chosen.push_back(i);
  }
  // A single screen is written bare. The SVG branch returns without using headings, so its screens
  // are told apart by their order alone.
  const bool headings = !only && chosen.size() > 1;
  std::string out;
  if (format == "svg") {
    std::vector<const PreviewScreen*> screens;
    for (size_t i : chosen)
      screens.push_back(&run.screens[i]);
    return SvgOf(screens);
  }
  if (format == "html") {
    out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>selfdoc preview</title>"
        "</head>\n<body>\n";
    for (size_t i : chosen) {
      if (headings) out += "<h2>" + XmlEscaped(Heading(i, run.screens[i])) + "</h2>\n";
      out += HtmlScreen(run.screens[i]);
    }
    return out + "</body></html>\n";
  }
  for (size_t i : chosen) {
    if (headings) out += "--- " + Heading(i, run.screens[i]) + "\n";
    out += format == "ansi" ? ScreenAnsi(run.screens[i]) : ScreenText(run.screens[i]);
  }
  return out;
}

uint32_t StampedOffset(const std::string& path) {
  const Bytes file = ReadDocumentFile(path);
  std::optional<size_t> stamp = FirstOffsetStamp(file);
  if (!stamp)
    throw Error(path, 0, 0, "no DocumentOffset stamp found (not a document?); give --offset");
  uint32_t offset = 0;
  // The stamp is little-endian, so the bytes are taken from the last to the first: 00 90 01 00
  // gives 0x00019000, or 102400.
  for (int i = 3; i >= 0; --i)
    offset = offset << 8 | file[*stamp + static_cast<size_t>(i)];
  return offset;
}

}  // namespace

std::vector<ScriptKey> ParseKeyScript(const std::string& script) {
  std::vector<ScriptKey> keys;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < script.size()) {
    if (blank(script[i])) {
      ++i;
      continue;
    }
    // A quote counts only where a word begins; the one in don't is typed like any other character.
    if (script[i] == '\'' || script[i] == '"') {
      // The next quote of the same kind closes the text, with no escape for it: type an apostrophe
      // inside double quotes, and the other way round.
      const size_t close = script.find(script[i], i + 1);
      if (close == std::string::npos)
        throw Error("--keys: the quote at character " + std::to_string(i + 1) + " is not closed");
      AddTyped(script.substr(i + 1, close - i - 1), &keys);
      // No blank is needed after the closing quote: 'a'Up types a and then presses Up.
      i = close + 1;
      continue;
    }
    size_t end = i;
    while (end < script.size() && !blank(script[end]))
      ++end;
    const std::string word = script.substr(i, end - i);
    // Key names win over typing: End presses the key, 'End' in quotes types three letters.
    if (std::optional<uint8_t> code = NamedKey(word)) {
      keys.push_back(ScriptKey{*code, false, word});
    } else {
      AddTyped(word, &keys);
    }
    i = end;
  }
  return keys;
}

PreviewRun RunPreviewScreens(const std::string& path, uint32_t offset,
                             const std::vector<ScriptKey>& keys) {
  PreviewRun run;
  headless::Reset();
  headless::SetProgramPath(path);
  platform::SetProgramName(path.c_str());
  for (const ScriptKey& k : keys) {
    if (k.typed) {
      headless::PushChar(k.code);
    } else {
      headless::PushKey(k.code);
    }
  }
  // Counted after the last push and before the run, so that total less the pending events is the
  // number of keys used. Each key must stay one event, or keys[n - 1] would name the wrong one.
  // The extra slot is for the screen before any key.
  const int total = headless::PendingEvents();
  std::vector<std::optional<PreviewScreen>> shown(static_cast<size_t>(total) + 1);
  auto used = [total] { return static_cast<size_t>(total - headless::PendingEvents()); };
  auto after = [&keys](size_t n) { return n == 0 ? std::string() : keys[n - 1].name; };
  // A later screen for the same key overwrites the earlier one, so each slot ends with the last
  // screen shown before the next key was read.
  headless::SetPresentHook([&] { shown[used()] = TakeScreen(after(used())); });
  headless::SetWaitHook([&] { shown[used()] = TakeScreen(after(used())); });
  // RunProgram gives back the exit code, or kScriptExhausted when the keys ran out. The offset is
  // set before the sequence starts, and a sequence that returns normally ends with code 0.
  run.exit_code = headless::RunProgram([offset] {
    platform::OpenPrinterDevice();
    menu::ResetPickListSettings();
    startup::DocumentOffset = offset;
    startup::RunSequence();
    platform::ExitProgram(0);
  });
  // The hooks refer to locals of this call, so they must be gone before it returns.
  headless::SetPresentHook(nullptr);
  headless::SetWaitHook(nullptr);
  // A run stopped while waiting for more keys leaves its own file open.
  if (startup::ProgramFile.handle >= 0) platform::CloseFile(&startup::ProgramFile);
  run.ended = run.exit_code != headless::kScriptExhausted;
  run.error_output = headless::ErrorOutput();
  // When the program ends early this is less than total, and the slots beyond it yield no screens.
  const size_t last = used();
  // The screen the program left when it ended after a key, unless it showed one after it.
  if (run.ended && !shown[last]) shown[last] = TakeScreen(after(last));
  // A key that showed nothing (a mouse movement dropped by a timed wait) leaves the screen as
  // it was, so that screen N stays the one after the Nth key.
  for (size_t n = 0; n <= last; ++n) {
    if (shown[n]) {
      run.screens.push_back(*shown[n]);
    } else if (!run.screens.empty()) {
      // If key 2 showed nothing, screen 2 is a copy of screen 1 that carries key 2's name.
      run.screens.push_back(run.screens.back());
      run.screens.back().after = after(n);
    } else {
      // Reached for n = 0 alone, since the list is never empty after that; it takes the screen as
      // it stands after the run.
      run.screens.push_back(TakeScreen(after(n)));
    }
  }
  // Running out of keys is a normal end for a preview, so the backend's marker does not reach the
  // caller as a failure.
  if (!run.ended) run.exit_code = 0;
  return run;
}

std::string ScreenText(const PreviewScreen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    // Counts bytes, not columns, and is set just after a whole glyph, so the cut cannot split a
    // UTF-8 character. NUL cells count as blank, and an empty row still gives its line break.
    size_t kept = 0;
    for (int column = 0; column < kColumns; ++column) {
      const uint8_t c = screen.chars[static_cast<size_t>(row * kColumns + column)];
      line += Glyph(c);
      if (c != ' ' && c != 0) kept = line.size();
    }
    line.resize(kept);
    out += line + "\n";
  }
  return out;
}

std::string ScreenAnsi(const PreviewScreen& screen) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (const Run& run : RunsOf(screen, row)) {
      // Each run starts with a reset, so nothing carries over from the one before: attribute 0x1F
      // becomes 0;97;44.
      out += "\x1b[0;" + std::to_string(AnsiColor(run.attr & 15, false)) + ";" +
             std::to_string(AnsiColor((run.attr >> 4) & 15, true)) + "m" +
             RunText(screen, row, run);
    }
    // The colours are reset before the line break, or a terminal could carry the background on
    // past column 80.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string ScreenSvg(const PreviewScreen& screen) {
  return SvgOf({&screen});
}

// The parser writes straight into the fields of o, so o must outlive the parsing of the command
// line.
CLI::App* AddPreviewCommand(CLI::App* app, PreviewOptions* o) {
  CLI::App* p = app->add_subcommand(
      "preview",
      "Show a document's screens without a terminal: its own viewer runs on a virtual screen "
      "with a script of keys, and the screen after each key is written out.");
  p->add_option("FILE", o->file, "the document file")->required();
  p->add_option("--keys", o->keys,
                "the keys, as \"Down PgDn f word Enter F1\": key names, or characters typed one "
                "by one ('quoted text' types blanks and key names as they stand)");
  p->add_option("--keys-file", o->keys_file, "a file that holds the keys, written as for --keys");
  p->add_option("--format", o->format, "text (default), ansi, svg or html")
      ->check(CLI::IsMember({"text", "ansi", "svg", "html"}));
  p->add_option("--screen", o->screen,
                "write only this screen: 0 is the first, N the one after the Nth key");
  p->add_option("-o,--output", o->output, "the file to write (default: standard output)");
  p->add_option("--offset", o->offset,
                "DocumentOffset to use instead of the one stamped in the stub");
  return p;
}

int RunPreview(const PreviewOptions& o, std::ostream& out, std::ostream& err) {
  std::string script = o.keys;
  // The keys of both options are used, --keys first. The line break keeps the last word of one
  // from running into the first word of the other.
  if (!o.keys_file.empty()) script += "\n" + ReadWholeFile(o.keys_file);
  const std::vector<ScriptKey> keys = ParseKeyScript(script);
  // A given offset, even 0, means the stamp is not looked for, so a file without one can still be
  // previewed.
  const uint32_t offset = o.offset ? *o.offset : StampedOffset(o.file);
  const PreviewRun run = RunPreviewScreens(o.file, offset, keys);
  if (o.screen && (*o.screen < 0 || static_cast<size_t>(*o.screen) >= run.screens.size()))
    throw Error("--screen " + std::to_string(*o.screen) + ": the preview has screens 0 to " +
                std::to_string(run.screens.size() - 1));
  const std::string text = Formatted(o.format, run, o.screen);
  // The screens are written before the program's messages and exit code are dealt with, so a run
  // that ended in failure still delivers them.
  WriteOutputFile(o.output.empty() ? "-" : o.output, text, OutputKind::kText,
                  {{o.file, "the document"}}, out);
  // The viewer's own message names its file: escaped like every message of the tool.
  std::istringstream error_lines(run.error_output);
  for (std::string line; std::getline(error_lines, line);)
    err << Escaped(line) << "\n";
  // Screen 0 comes before any key, hence the 1 taken off: with five keys and three screens, two
  // were used and three are reported as unused.
  const size_t used = run.screens.empty() ? 0 : run.screens.size() - 1;
  if (run.ended && used < keys.size())
    WriteMessage(err, "preview: the document ended after key " + std::to_string(used) +
                          "; the other " + std::to_string(keys.size() - used) +
                          " key(s) were not used");
  return run.exit_code == 0 ? kExitOk : kExitError;
}

}  // namespace authoring
