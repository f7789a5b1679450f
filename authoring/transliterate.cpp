// authoring/transliterate.cpp - ICU's transliterators rebuilt from the rules in its data.
//
// A transliterator's rules are a list of statements: variable definitions, rules, and "::"
// statements that name a filter, a normalisation or another transliterator to run between
// passes. The rules of each pass are built with createFromRules, which needs no registry; the
// normalisations are run by Normalizer2; a filter is left out, as only characters of the
// script come here. Anything else (another transliterator named, rules that run in reverse)
// is left to ICU's registry, which is slow to build but right.
#include "authoring/transliterate.hpp"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/ures.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "authoring/error.hpp"

namespace authoring {

namespace {

struct CloseBundle {
  void operator()(UResourceBundle* b) const { ures_close(b); }
};
using Bundle = std::unique_ptr<UResourceBundle, CloseBundle>;

// A transliterator's rules as ICU's data holds them, its aliases followed, and whether they run
// forward. False when the data has no rules by that name.
bool RuleText(const std::string& id, icu::UnicodeString* rules, bool* forward) {
  UErrorCode status = U_ZERO_ERROR;
  Bundle root(ures_openDirect(U_ICUDATA_NAME "-translit", "root", &status));
  Bundle ids(ures_getByKey(root.get(), "RuleBasedTransliteratorIDs", nullptr, &status));
  if (U_FAILURE(status)) return false;
  std::string name = id;
  for (int hop = 0; hop < 4; ++hop) {
    Bundle entry(ures_getByKey(ids.get(), name.c_str(), nullptr, &status));
    if (U_FAILURE(status)) return false;
    int32_t length = 0;
    UErrorCode alias_status = U_ZERO_ERROR;
    const UChar* alias = ures_getStringByKey(entry.get(), "alias", &length, &alias_status);
    if (U_SUCCESS(alias_status)) {
      name.clear();
      icu::UnicodeString(alias, length).toUTF8String(name);
      continue;
    }
    Bundle file(ures_getByKey(entry.get(), "file", nullptr, &status));
    const UChar* text = ures_getStringByKey(file.get(), "resource", &length, &status);
    int32_t direction_length = 0;
    const UChar* direction =
        ures_getStringByKey(file.get(), "direction", &direction_length, &status);
    if (U_FAILURE(status)) return false;
    *rules = icu::UnicodeString(text, length);
    *forward = icu::UnicodeString(direction, direction_length) == u"FORWARD";
    return true;
  }
  return false;
}

// Blanks around a statement cut off as the rule parser skips them: only the pattern blanks.
// ICU's trim() would take U+2002 and its like too, which are what some rules map.
icu::UnicodeString Trimmed(const icu::UnicodeString& text) {
  const auto blank = [](char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u0085' || c == u'\u200E' ||
           c == u'\u200F' || c == u'\u2028' || c == u'\u2029';
  };
  int32_t begin = 0, end = text.length();
  while (begin < end && blank(text[begin]))
    ++begin;
  while (end > begin && blank(text[end - 1]))
    --end;
  return text.tempSubString(begin, end - begin);
}

// The statements of a rule text, each with its ";": a ";" inside a set, a quote or after a
// backslash ends none. A reading that goes wrong here shows as a "::" inside a statement or as
// rules the parser refuses, and then the registry builds the transliterator.
std::vector<icu::UnicodeString> Statements(const icu::UnicodeString& rules) {
  std::vector<icu::UnicodeString> out;
  int32_t start = 0;
  int depth = 0;
  bool quoted = false;
  for (int32_t i = 0; i < rules.length(); ++i) {
    const char16_t c = rules[i];
    if (quoted) {
      quoted = c != u'\'';  // inside quotes a backslash is itself
    } else if (c == u'\\') {
      ++i;
    } else if (c == u'\'' && depth == 0) {
      quoted = true;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']') {
      depth = std::max(0, depth - 1);
    } else if (c == u';' && depth == 0) {
      out.push_back(rules.tempSubString(start, i - start + 1));
      start = i + 1;
    }
  }
  icu::UnicodeString rest = rules.tempSubString(start);
  if (!Trimmed(rest).isEmpty()) out.push_back(rest);
  return out;
}

bool IsVariableDefinition(const icu::UnicodeString& statement) {
  if (!statement.startsWith(u"$") || statement.indexOf(u'=') < 0) return false;
  for (char16_t arrow : {u'>', u'<', u'\u2192', u'\u2190', u'\u2194'})
    if (statement.indexOf(arrow) >= 0) return false;
  return true;
}

const icu::Normalizer2* NormalizerNamed(const icu::UnicodeString& name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = nullptr;
  if (name == u"NFD") n = icu::Normalizer2::getNFDInstance(status);
  if (name == u"NFC") n = icu::Normalizer2::getNFCInstance(status);
  if (name == u"NFKD") n = icu::Normalizer2::getNFKDInstance(status);
  if (name == u"NFKC") n = icu::Normalizer2::getNFKCInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

// One pass of a transliteration: rules, or a normalisation.
struct Pass {
  std::unique_ptr<icu::Transliterator> rules;
  const icu::Normalizer2* normalizer = nullptr;
};

// The passes of a rule text; false where it holds what they cannot stand for.
bool BuildPasses(const icu::UnicodeString& rules, std::vector<Pass>* passes) {
  const std::vector<icu::UnicodeString> statements = Statements(rules);
  if (statements.empty()) return false;
  // A variable is known to every pass after its definition.
  icu::UnicodeString earlier_variables, variables, segment;
  bool has_rules = false;
  const auto finish_segment = [&]() {
    if (has_rules) {
      UParseError where;
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createFromRules(
          "selfdoc-pass", earlier_variables + segment, UTRANS_FORWARD, where, status));
      if (U_FAILURE(status) || !t) return false;
      passes->push_back({std::move(t), nullptr});
    }
    earlier_variables += variables;
    variables.remove();
    segment.remove();
    has_rules = false;
    return true;
  };
  for (const icu::UnicodeString& original : statements) {
    const icu::UnicodeString statement = Trimmed(original);
    if (statement.isEmpty() || statement == u";") continue;
    if (!statement.startsWith(u"::")) {
      if (IsVariableDefinition(statement)) {
        variables += original;
      } else {
        has_rules = true;
      }
      segment += original;
      continue;
    }
    icu::UnicodeString body = Trimmed(statement.tempSubString(2));
    // Two statements read as one: the text is not read as its parser reads it.
    if (body.indexOf(u"::") >= 0) return false;
    if (body.endsWith(u";")) body = Trimmed(body.tempSubString(0, body.length() - 1));
    // A filter, or what runs only in reverse: nothing to do forward.
    if (body.isEmpty() || body.startsWith(u"[") || body.startsWith(u"(")) continue;
    int32_t end = body.length();
    for (char16_t stop : {u' ', u'('}) {
      int32_t at = body.indexOf(stop);
      if (at >= 0) end = std::min(end, at);
    }
    const icu::UnicodeString name = body.tempSubString(0, end);
    if (!finish_segment()) return false;
    if (name == u"Null") continue;
    const icu::Normalizer2* n = NormalizerNamed(name);
    if (n == nullptr) return false;
    passes->push_back({nullptr, n});
  }
  return finish_segment();
}

struct Built {
  std::vector<Pass> passes;
  std::unique_ptr<icu::Transliterator> whole;  // from the registry, where passes could not do
};

const Built& BuiltFor(const char* id) {
  static std::unordered_map<std::string, Built> built;
  auto found = built.find(id);
  if (found != built.end()) return found->second;
  Built b;
  icu::UnicodeString rules;
  bool forward = false;
  if (!RuleText(id, &rules, &forward) || !forward || !BuildPasses(rules, &b.passes)) {
    b.passes.clear();
    UErrorCode status = U_ZERO_ERROR;
    b.whole.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id),
                                                      UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !b.whole) throw Error(std::string("ICU has no transliterator ") + id);
  }
  return built.emplace(id, std::move(b)).first->second;
}

// Han-Latin's rules, read only where a character is looked up: most are "[characters]→syllable;"
// and the first that names a character applies. A few name ranges ("飆-飈"), which are found
// once, as a character inside one is not written out.
struct HanRules {
  struct Range {
    UChar32 first = 0, last = 0;
    int32_t at = 0;  // where its rule begins
    icu::UnicodeString syllable;
  };
  icu::UnicodeString text;
  std::vector<int32_t> first;  // where each UTF-16 unit first occurs, or -1
  std::vector<Range> ranges;
  std::unordered_map<UChar32, icu::UnicodeString> known;
};

// The rule around position pos when it is a plain one and pos is on its left side: where it
// begins, and its syllable. Rules in context (a character before or after) are not taken.
bool PlainRuleAt(const icu::UnicodeString& text, int32_t pos, int32_t* start,
                 icu::UnicodeString* syllable) {
  *start = text.lastIndexOf(u';', 0, pos) + 1;
  int32_t end = text.indexOf(u';', pos);
  if (end < 0) end = text.length();
  const icu::UnicodeString rule = text.tempSubString(*start, end - *start);
  const int32_t arrow = rule.indexOf(u'\u2192');
  if (arrow < 0 || pos - *start >= arrow) return false;
  if (Trimmed(rule).startsWith(u"::") || rule.indexOf(u'{') >= 0 || rule.indexOf(u'}') >= 0 ||
      rule.indexOf(u'$') >= 0 || rule.indexOf(u'\'') >= 0)
    return false;
  *syllable = Trimmed(rule.tempSubString(arrow + 1));
  return !syllable->isEmpty();
}

HanRules& Han() {
  static HanRules han = [] {
    HanRules h;
    bool forward = false;
    if (!RuleText("Han-Latin", &h.text, &forward) || !forward) h.text.remove();
    h.first.assign(0x10000, -1);
    for (int32_t i = h.text.length() - 1; i >= 0; --i)
      h.first[h.text[i]] = i;
    for (int32_t dash = h.text.indexOf(u'-'); dash > 0; dash = h.text.indexOf(u'-', dash + 1)) {
      HanRules::Range r;
      if (!PlainRuleAt(h.text, dash, &r.at, &r.syllable)) continue;
      const int32_t before = h.text.moveIndex32(dash, -1);
      const int32_t after = dash + 1;
      if (before < r.at || after >= h.text.length()) continue;
      r.first = h.text.char32At(before);
      r.last = h.text.char32At(after);
      if (r.first < r.last) h.ranges.push_back(r);
    }
    return h;
  }();
  return han;
}

// A character's reading, or an empty text when it has none.
const icu::UnicodeString& ReadingOf(UChar32 c) {
  HanRules& h = Han();
  auto found = h.known.find(c);
  if (found != h.known.end()) return found->second;
  int32_t best = INT32_MAX;
  icu::UnicodeString syllable;
  const int32_t first = c <= 0xFFFF ? h.first[static_cast<size_t>(c)] : h.text.indexOf(c);
  for (int32_t pos = first; pos >= 0; pos = h.text.indexOf(c, pos + 1)) {
    int32_t start = 0;
    if (PlainRuleAt(h.text, pos, &start, &syllable)) {
      best = start;
      break;
    }
  }
  if (best == INT32_MAX) syllable.remove();
  for (const HanRules::Range& r : h.ranges)
    if (r.first <= c && c <= r.last && r.at < best) {
      best = r.at;
      syllable = r.syllable;
    }
  return h.known.emplace(c, syllable).first->second;
}

}  // namespace

void Transliterate(const char* id, icu::UnicodeString* text) {
  const Built& b = BuiltFor(id);
  if (b.whole) {
    b.whole->transliterate(*text);
    return;
  }
  for (const Pass& pass : b.passes) {
    if (pass.rules) {
      pass.rules->transliterate(*text);
    } else {
      UErrorCode status = U_ZERO_ERROR;
      icu::UnicodeString normalised = pass.normalizer->normalize(*text, status);
      if (U_SUCCESS(status)) *text = normalised;
    }
  }
}

icu::UnicodeString HanToPinyin(const icu::UnicodeString& han) {
  icu::UnicodeString out;
  for (int32_t i = 0; i < han.length();) {
    const UChar32 c = han.char32At(i);
    i += U16_LENGTH(c);
    if (!out.isEmpty()) out.append(u' ');
    const icu::UnicodeString& reading = ReadingOf(c);
    if (reading.isEmpty()) {
      out.append(c);
    } else {
      out.append(reading);
    }
  }
  return out;
}

}  // namespace authoring
