// authoring/preview.hpp - selfdoc preview: a document's screens without a terminal.
//
// The real viewer core runs on the headless backend against the document file and a script of
// keys; the screen it shows after each key is written as text, ANSI, SVG or HTML.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace authoring {

struct PreviewOptions {
  std::string file;
  std::string keys;       // the key script itself
  std::string keys_file;  // or a file that holds it
  std::string format = "text";
  std::optional<int> screen;  // only this screen (0: before the first key)
  std::string output;         // empty or "-": standard output
  std::optional<uint32_t> offset;
};

// One key of a script: its KeyCode, or a typed code page 437 character 128 to 255 (typed), and
// the name it is shown by.
struct ScriptKey {
  uint8_t code = 0;
  bool typed = false;
  std::string name;
};

// The script's words, separated by blanks: a key name (Up, Down, Left, Right, PgUp, PgDn, Home,
// End, Enter, Esc, Tab, Space, Backspace, F1 to F10, Alt-A to Alt-Z, Ctrl-A to Ctrl-Z, MouseUp,
// MouseDown, MouseLeft, MouseRight, LeftButton, RightButton), or else characters typed one by
// one; a word in quotes ('...' or "...") is typed as it stands, blanks included. Throws Error.
std::vector<ScriptKey> ParseKeyScript(const std::string& script);

struct PreviewScreen {
  std::array<uint8_t, 80 * 25> chars{};
  std::array<uint8_t, 80 * 25> attrs{};
  std::string after;  // the key shown last, empty for the first screen
};

struct PreviewRun {
  std::vector<PreviewScreen> screens;  // screen 0 before any key, then one after each key used
  int exit_code = 0;                   // the program's, when it ended before the script did
  bool ended = false;                  // the program ended (rather than waiting for more keys)
  std::string error_output;            // what it wrote to standard error
};

// Runs the document file (its viewer core, self-check included) with the keys.
PreviewRun RunPreviewScreens(const std::string& path, uint32_t offset,
                             const std::vector<ScriptKey>& keys);

// One screen in each format: text rows of UTF-8 glyphs (trailing blanks left out), ANSI colour
// codes, an SVG image, an HTML block.
std::string ScreenText(const PreviewScreen& screen);
std::string ScreenAnsi(const PreviewScreen& screen);
std::string ScreenSvg(const PreviewScreen& screen);

// Adds the preview subcommand to the tool's command line; RunPreview carries it out.
CLI::App* AddPreviewCommand(CLI::App* app, PreviewOptions* options);
int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace authoring
