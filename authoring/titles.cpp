// authoring/titles.cpp - titles from file names.
#include "authoring/titles.hpp"

#include <unicode/uchar.h>

#include <filesystem>

#include "authoring/charset.hpp"
#include "authoring/container.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"

namespace authoring {

namespace {

// Turns a file's path into a section title and recognises Markdown names. The directory is
// dropped, at most one extension is cut, and the rest is decoded and mapped to code page 437
// before blank titles are refused and long ones shortened. Only the name's letters are folded to
// lower case, so an ending must be passed in lower case.
bool EndsWithNoCase(const std::string& name, const std::string& ending) {
  if (name.size() < ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i) {
    char c = name[name.size() - ending.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

bool IsMarkdownName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  return EndsWithNoCase(name, ".md") || EndsWithNoCase(name, ".markdown");
}

DerivedTitle TitleFromFileName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // The first match ends the search, so one extension goes: "notes.md.txt" becomes "notes.md".
  for (const char* extension : {".txt", ".md", ".text", ".asc", ".markdown"})
    if (EndsWithNoCase(name, extension)) {
      name.resize(name.size() - std::string(extension).size());
      break;
    }
  DerivedTitle title;
  Cp437Fallback fallback;
  size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    uint32_t cp = 0;
    // The loop needs NextCodePoint to move pos on failure too, or it would not end.
    if (!NextCodePoint(name, &pos, &cp)) cp = '?';
    if (first) cp = static_cast<uint32_t>(u_toupper(static_cast<UChar32>(cp)));
    first = false;
    int b = StorableCp437(cp);
    title.cp437 += b >= 0 ? std::string(1, static_cast<char>(b)) : fallback.Closest(cp);
  }
  if (title.cp437.find_first_not_of(' ') == std::string::npos)
    throw Error(path, 0, 0, "the file's name leaves no title; give one as TITLE=FILE");
  // Measured after mapping, as a fallback form may hold several characters.
  if (title.cp437.size() > static_cast<size_t>(format::kSectionTitleCapacity)) {
    title.cp437.resize(format::kSectionTitleCapacity);
    title.cut = true;
  }
  return title;
}

}  // namespace authoring
