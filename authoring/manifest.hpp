// authoring/manifest.hpp - the build manifest: an INI file of document and section settings.
//
//   [document]                 ; the document's settings, and defaults for every section
//   title = Operator's guide
//   title-colors = white on blue
//   backdrop-colors = light-grey on blue
//   backdrop-char = 176
//   text-colors = light-grey on blue
//   status-colors = black on light-grey
//   print = on
//
//   split = on                 ; a long text becomes several sections (off: refused)
//   split-at = ^Chapter        ; every line this matches (RE2) begins a section
//   split-headings = on        ; a section at every heading (off: only a long text is cut)
//   split-lines = 400          ; the most lines a section takes
//   encoding = windows-1252    ; the text's encoding (default UTF-8)
//   markdown = on              ; render CommonMark (default: on for .md files)
//
//   [intro.txt]                ; one section: a file, relative to the manifest's folder
//   title = Introduction
//   print = off
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/colors.hpp"

namespace authoring {

struct ManifestSection {
  std::string file;                  // as written in the manifest
  int line = 0;                      // of its [file] line
  std::optional<std::string> title;  // UTF-8 as written
  int title_line = 0;
  std::optional<Colors> text_colors;
  std::optional<Colors> status_colors;
  std::optional<bool> print_enabled;
  std::optional<bool> split;
  std::optional<std::string> split_at;
  std::optional<bool> split_headings;
  std::optional<int> split_lines;
  std::optional<std::string> encoding;
  std::optional<bool> markdown;
};

struct Manifest {
  std::string path;
  std::optional<std::string> document_title;
  int document_title_line = 0;
  std::optional<Colors> title_colors;
  std::optional<Colors> backdrop_colors;
  std::optional<uint8_t> backdrop_char;
  ManifestSection defaults;  // the section keys of [document]
  std::vector<ManifestSection> sections;
};

// Parses the manifest's text; path is for messages. Throws Error naming path and line.
Manifest ParseManifest(const std::string& text, const std::string& path);

}  // namespace authoring
