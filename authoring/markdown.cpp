// authoring/markdown.cpp - walking cmark-gfm's tree into lines of at most 80 columns.
//
// The walk is cmark's iterator with a stack of its own for the margins, never recursion: a
// document of 50,000 nested quotes or emphasis marks must not exhaust the stack. Widths are
// counted in the code page 437 form each character will take, so a table's lines and a cut
// code line still fit once the text is stored.
#include "authoring/markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

#include "authoring/charset.hpp"
#include "authoring/cp437_text.hpp"
#include "authoring/error.hpp"
#include "authoring/text_input.hpp"

namespace authoring {

namespace {

constexpr size_t kColumns = kScreenColumns;
constexpr int kCodeTabStop = 8;
const char* const kExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

// Box lines: ┌ ┬ ┐, ╞ ═ ╪ ╡ under the heading row, ├ ┼ ┤ between rows, └ ┴ ┘.
struct BoxRule {
  const char* left;
  const char* fill;
  const char* cross;
  const char* right;
};
constexpr BoxRule kTop = {"\xE2\x94\x8C", "\xE2\x94\x80", "\xE2\x94\xAC", "\xE2\x94\x90"};
constexpr BoxRule kUnderHeading = {"\xE2\x95\x9E", "\xE2\x95\x90", "\xE2\x95\xAA", "\xE2\x95\xA1"};
constexpr BoxRule kBetween = {"\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x94\xA4"};
constexpr BoxRule kBottom = {"\xE2\x94\x94", "\xE2\x94\x80", "\xE2\x94\xB4", "\xE2\x94\x98"};
constexpr const char* kBoxSide = "\xE2\x94\x82";

bool IsType(cmark_node* node, const char* type) {
  const char* name = cmark_node_get_type_string(node);
  return name != nullptr && std::string(name) == type;
}

std::string Literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text != nullptr ? text : "";
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(" \n", pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

// Whether a link's target is its text, or only adds a scheme to it (www.example.org, a mail
// address): then the text alone is shown. The link's text is what text holds from from on.
bool TargetIsText(const std::string& target, const std::string& text, size_t from) {
  const size_t length = text.size() - from;
  for (const std::string scheme : {"", "http://", "https://", "mailto:"}) {
    if (target.size() == scheme.size() + length && target.compare(0, scheme.size(), scheme) == 0 &&
        target.compare(scheme.size(), length, text, from, length) == 0)
      return true;
  }
  return false;
}

class Renderer {
 public:
  explicit Renderer(const std::string& name) : name_(name) {}

  RenderedMarkdown Render(cmark_node* document) {
    Walk(document);
    Links();
    while (!lines_.empty() && lines_.back().empty())
      lines_.pop_back();
    for (const std::string& line : lines_)
      out_.text += line + "\n";
    return std::move(out_);
  }

 private:
  // An open container: the margin of the next child's first line, that of all other lines.
  struct Frame {
    cmark_node* node;
    std::string next;
    std::string rest;
    int number = 1;  // an ordered list's next number
  };

  void Walk(cmark_node* document) {
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(document),
                                                                 &cmark_iter_free);
    frames_.push_back({document, "", ""});
    int depth = 0;
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
      cmark_node* node = cmark_iter_get_node(iter.get());
      if (node == document) continue;
      const cmark_node_type type = cmark_node_get_type(node);
      const bool container =
          type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST || type == CMARK_NODE_ITEM;
      if (event == CMARK_EVENT_EXIT) {
        if (container) Leave(node, type, &depth);
        continue;
      }
      Frame& parent = frames_.back();
      std::string first = parent.next;
      const std::string rest = parent.rest;
      parent.next = parent.rest;
      if (!container) {
        Block(node, type, first, rest);
        cmark_iter_reset(iter.get(), node, CMARK_EVENT_EXIT);
        continue;
      }
      if (type != CMARK_NODE_LIST && ++depth > kMaxMarkdownNesting)
        throw Error(name_, cmark_node_get_start_line(node), 0,
                    "nested deeper than " + std::to_string(kMaxMarkdownNesting) +
                        " levels (block quotes and list items)");
      if (type == CMARK_NODE_BLOCK_QUOTE) {
        frames_.push_back({node, first + "> ", rest + "> "});
      } else if (type == CMARK_NODE_LIST) {
        frames_.push_back({node, first, rest, cmark_node_get_list_start(node)});
      } else {
        std::string bullet = Bullet(node, &parent);
        frames_.push_back({node, first + bullet, rest + std::string(widths_.Of(bullet), ' ')});
      }
    }
  }

  // The item's mark: its list's bullet or number, a task's box instead of a bullet.
  std::string Bullet(cmark_node* item, Frame* list) {
    const bool ordered = cmark_node_get_list_type(list->node) == CMARK_ORDERED_LIST;
    std::string bullet = ordered ? std::to_string(list->number++) + ". " : "";
    if (IsType(item, "tasklist"))
      return bullet + (cmark_gfm_extensions_get_tasklist_item_checked(item) ? "[x] " : "[ ] ");
    return ordered ? bullet : "\xE2\x88\x99 ";
  }

  void Leave(cmark_node* node, cmark_node_type type, int* depth) {
    frames_.pop_back();
    if (type != CMARK_NODE_LIST) --*depth;
    if (type == CMARK_NODE_BLOCK_QUOTE) {
      // The quote's last paragraph leaves a bare margin behind it.
      if (!lines_.empty() && lines_.back() == frames_.back().rest + ">") lines_.back() = "";
    } else if (type == CMARK_NODE_LIST && cmark_node_get_list_tight(node)) {
      lines_.push_back("");
    }
  }

  void Blank() {
    if (!lines_.empty() && !lines_.back().empty()) lines_.push_back("");
  }

  void Block(cmark_node* node, cmark_node_type type, const std::string& first,
             const std::string& rest) {
    switch (type) {
      case CMARK_NODE_HEADING: {
        Links();
        Blank();
        std::string title = Inline(node);
        out_.headings.push_back(
            {static_cast<int>(lines_.size()) + 1, cmark_node_get_heading_level(node), title});
        Wrap(title, first, rest);
        const char c = cmark_node_get_heading_level(node) == 1 ? '=' : '-';
        const size_t room = kColumns - std::min(kColumns, widths_.Of(rest));
        lines_.push_back(rest + std::string(std::min(widths_.Of(title), room), c));
        lines_.push_back("");
        break;
      }
      case CMARK_NODE_PARAGRAPH:
        Wrap(Inline(node), first, rest);
        if (!InTightList(node)) lines_.push_back(rest.substr(0, rest.find_last_not_of(' ') + 1));
        break;
      case CMARK_NODE_CODE_BLOCK:
        Code(node, first, rest);
        break;
      case CMARK_NODE_HTML_BLOCK: {
        std::string html = Literal(node);
        size_t start = 0;
        while (start < html.size()) {
          size_t end = html.find('\n', start);
          if (end == std::string::npos) end = html.size();
          lines_.push_back(rest + html.substr(start, end - start));
          start = end + 1;
        }
        lines_.push_back("");
        break;
      }
      case CMARK_NODE_THEMATIC_BREAK: {
        Blank();
        std::string rule;
        for (size_t i = widths_.Of(rest); i < kColumns; ++i)
          rule += "\xE2\x94\x80";
        lines_.push_back(rest + rule);
        lines_.push_back("");
        break;
      }
      default:
        if (IsType(node, "table")) {
          Table(node, first, rest);
        } else if (cmark_node_first_child(node) != nullptr) {
          // A block of an extension this walk does not know: its text as a paragraph.
          Wrap(Inline(node), first, rest);
          lines_.push_back("");
        }
        break;
    }
  }

  static bool InTightList(cmark_node* paragraph) {
    cmark_node* item = cmark_node_parent(paragraph);
    if (item == nullptr || cmark_node_get_type(item) != CMARK_NODE_ITEM) return false;
    cmark_node* list = cmark_node_parent(item);
    return list != nullptr && cmark_node_get_list_tight(list);
  }

  // The lines verbatim, tabs at 8-column stops from the code's own first column. A line that
  // would pass column 80 shows what fits in 79 and the cut mark; it is never wrapped, so a
  // command copied from the document is never split into what reads as two lines.
  void Code(cmark_node* node, const std::string& first, const std::string& rest) {
    std::string code = Literal(node);
    if (!code.empty() && code.back() == '\n') code.pop_back();
    // A fenced block's text begins on the line after its fence.
    int fence_length = 0, fence_offset = 0;
    char fence = 0;
    const int first_line =
        cmark_node_get_start_line(node) +
        (cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence) != 0 ? 1 : 0);
    std::vector<std::string> lines;
    size_t widest = 0;
    for (size_t start = 0;;) {
      const size_t end = code.find('\n', start);
      lines.push_back(ExpandTabs(code.substr(start, end - start)));
      widest = std::max(widest, widths_.Of(lines.back()));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // The block is indented by 4 where its widest line leaves room for that, by less where it
    // does not: a line that fits at all is shown whole.
    const size_t margin_width = std::max(widths_.Of(first), widths_.Of(rest));
    const size_t room = kColumns - std::min(kColumns - 1, margin_width);
    const std::string indent(std::min<size_t>(4, room - std::min(room, widest)), ' ');
    for (size_t n = 0; n < lines.size(); ++n) {
      std::string line = lines[n];
      if (widths_.Of(line) > room) {
        line = CutToWidth(line, room - 1) + kCutMark;
        if (out_.cut_lines++ < kListedCutLines)
          out_.cut_at.push_back(first_line + static_cast<int>(n));
      }
      lines_.push_back((n == 0 ? first : rest) + indent + line);
    }
    lines_.push_back("");
  }

  static std::string ExpandTabs(const std::string& line) {
    if (line.find('\t') == std::string::npos) return line;
    std::string out;
    size_t column = 0;
    for (size_t pos = 0; pos < line.size();) {
      const size_t at = pos;
      uint32_t cp = 0;
      NextCodePoint(line, &pos, &cp);
      if (cp == '\t') {
        do {
          out += ' ';
        } while (++column % kCodeTabStop != 0);
      } else {
        out.append(line, at, pos - at);
        ++column;
      }
    }
    return out;
  }

  // The longest start of text that takes at most width columns.
  std::string CutToWidth(const std::string& text, size_t width) {
    size_t used = 0, pos = 0, kept = 0;
    while (pos < text.size()) {
      size_t at = pos;
      uint32_t cp = 0;
      NextCodePoint(text, &pos, &cp);
      used += widths_.Of(text.substr(at, pos - at));
      if (used > width) break;
      kept = pos;
    }
    return text.substr(0, kept);
  }

  // A cell's text: the inline text on one line.
  std::string CellText(cmark_node* cell) {
    std::string text = Inline(cell);
    std::replace(text.begin(), text.end(), '\n', ' ');
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  }

  void Table(cmark_node* table, const std::string& first, const std::string& rest) {
    const size_t columns = std::max<size_t>(1, cmark_gfm_extensions_get_table_columns(table));
    const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<std::vector<std::string>> rows;
    bool heading_row = false;
    for (cmark_node* row = cmark_node_first_child(table); row != nullptr;
         row = cmark_node_next(row)) {
      if (rows.empty()) heading_row = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
      std::vector<std::string> cells;
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
           cell = cmark_node_next(cell))
        cells.push_back(CellText(cell));
      cells.resize(columns);
      rows.push_back(std::move(cells));
    }
    if (rows.empty()) return;
    if (heading_row &&
        std::all_of(rows[0].begin(), rows[0].end(), [](const std::string& s) { return s.empty(); }))
      rows.erase(rows.begin()), heading_row = false;
    Blank();
    std::vector<size_t> widths = ColumnWidths(rows, columns, widths_.Of(rest));
    if (widths.empty()) {
      TableAsBlocks(rows, heading_row, first, rest);
    } else {
      TableAsBox(rows, heading_row, widths, align, first, rest);
    }
    lines_.push_back("");
  }

  // The columns' widths for a box within 80 columns: each as wide as its widest cell when all
  // fit, else no column narrower than its longest word and the rest of the room shared out;
  // none when even the longest words do not fit.
  std::vector<size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows,
                                   size_t columns, size_t margin) {
    std::vector<size_t> natural(columns, 0), least(columns, 0);
    for (const auto& row : rows)
      for (size_t c = 0; c < columns; ++c) {
        natural[c] = std::max(natural[c], widths_.Of(row[c]));
        for (const std::string& word : Words(row[c]))
          least[c] = std::max(least[c], widths_.Of(word));
      }
    const size_t frame = 3 * columns + 1;
    if (margin + frame >= kColumns) return {};
    size_t room = kColumns - margin - frame;
    size_t need = 0;
    for (size_t w : least)
      need += w;
    if (need > room) return {};
    // Each column starts at its longest word; the room left is shared out evenly among the
    // columns that want more, none given more than it wants, until the room or the wants run
    // out.
    std::vector<size_t> widths = least;
    size_t extra = room - need;
    for (;;) {
      size_t wanting = 0;
      for (size_t c = 0; c < columns; ++c)
        wanting += widths[c] < natural[c] ? 1 : 0;
      if (wanting == 0 || extra == 0) break;
      const size_t share = std::max<size_t>(1, extra / wanting);
      for (size_t c = 0; c < columns && extra > 0; ++c) {
        const size_t give = std::min({share, natural[c] - std::min(natural[c], widths[c]), extra});
        widths[c] += give;
        extra -= give;
      }
    }
    return widths;
  }

  // A text's words filled into lines of at most width columns.
  std::vector<std::string> Fill(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t used = 0;
    for (const std::string& word : Words(text)) {
      const size_t w = widths_.Of(word);
      if (!line.empty() && used + 1 + w > width) {
        lines.push_back(line);
        line.clear();
        used = 0;
      }
      if (!line.empty()) line += ' ', ++used;
      line += word;
      used += w;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

  std::string Rule(const BoxRule& rule, const std::vector<size_t>& widths) {
    std::string line = rule.left;
    for (size_t c = 0; c < widths.size(); ++c) {
      if (c > 0) line += rule.cross;
      for (size_t i = 0; i < widths[c] + 2; ++i)
        line += rule.fill;
    }
    return line + rule.right;
  }

  void TableAsBox(const std::vector<std::vector<std::string>>& rows, bool heading_row,
                  const std::vector<size_t>& widths, const uint8_t* align, const std::string& first,
                  const std::string& rest) {
    const size_t columns = widths.size();
    std::vector<std::vector<std::vector<std::string>>> filled;
    bool tall = false;
    for (const auto& row : rows) {
      std::vector<std::vector<std::string>> cells;
      for (size_t c = 0; c < columns; ++c) {
        cells.push_back(Fill(row[c], widths[c]));
        tall = tall || cells.back().size() > 1;
      }
      filled.push_back(std::move(cells));
    }
    lines_.push_back(first + Rule(kTop, widths));
    for (size_t r = 0; r < filled.size(); ++r) {
      if (r == 1 && heading_row) {
        lines_.push_back(rest + Rule(kUnderHeading, widths));
      } else if (r > 0 && tall) {
        // Rows of several lines each need a line between them to be told apart.
        lines_.push_back(rest + Rule(kBetween, widths));
      }
      size_t height = 0;
      for (const auto& cell : filled[r])
        height = std::max(height, cell.size());
      for (size_t k = 0; k < height; ++k) {
        std::string line = rest + kBoxSide;
        for (size_t c = 0; c < columns; ++c) {
          const std::string text = k < filled[r][c].size() ? filled[r][c][k] : "";
          const size_t gap = widths[c] - std::min(widths[c], widths_.Of(text));
          const char how = align != nullptr ? static_cast<char>(align[c]) : 0;
          const size_t before = how == 'r' ? gap : how == 'c' ? gap / 2 : 0;
          line += " " + std::string(before, ' ') + text + std::string(gap - before, ' ') + " " +
                  kBoxSide;
        }
        lines_.push_back(line);
      }
    }
    lines_.push_back(rest + Rule(kBottom, widths));
  }

  // Too wide for a box: each row a block of "Heading: cell" lines, a blank line between rows.
  void TableAsBlocks(const std::vector<std::vector<std::string>>& rows, bool heading_row,
                     const std::string& first, const std::string& rest) {
    std::string margin = first;
    const std::vector<std::string>* headings = heading_row ? &rows[0] : nullptr;
    for (size_t r = heading_row ? 1 : 0; r < rows.size(); ++r) {
      if (r > (heading_row ? 1u : 0u)) lines_.push_back("");
      for (size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c].empty()) continue;
        const std::string& heading = headings != nullptr ? (*headings)[c] : std::string();
        Wrap(heading.empty() ? rows[r][c] : heading + ": " + rows[r][c], margin, rest + "  ");
        margin = rest;
      }
    }
    if (heading_row && rows.size() == 1) {
      std::string all;
      for (const std::string& cell : rows[0])
        all += (all.empty() ? "" : " | ") + cell;
      Wrap(all, margin, rest);
    }
  }

  // The inline content as plain text: soft breaks are blanks, hard breaks LF, a link its text
  // and its number, struck text between ~~.
  std::string Inline(cmark_node* node) {
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(node),
                                                                 &cmark_iter_free);
    std::string text;
    std::vector<size_t> link_starts;
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
      cmark_node* child = cmark_iter_get_node(iter.get());
      if (child == node) continue;
      switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
          text += Literal(child);
          break;
        case CMARK_NODE_SOFTBREAK:
          text += " ";
          break;
        case CMARK_NODE_LINEBREAK:
          text += "\n";
          break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
          if (event == CMARK_EVENT_ENTER) {
            link_starts.push_back(text.size());
            break;
          }
          const size_t start = link_starts.back();
          link_starts.pop_back();
          const char* url = cmark_node_get_url(child);
          const std::string target = url != nullptr ? url : "";
          // A link to a place in the same page (#building) leads nowhere in the document.
          if (!target.empty() && target[0] != '#' && !TargetIsText(target, text, start)) {
            links_.push_back(target);
            text += " [" + std::to_string(links_.size() + listed_) + "]";
          }
          break;
        }
        default:
          if (IsType(child, "strikethrough")) text += "~~";
          break;
      }
    }
    // A tab is a blank here: the text input would take it to its next 8-column stop, which
    // the widths of a wrapped line or a table's cell do not count on.
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
  }

  // Words filled into lines of at most 80 columns; a hard break (LF) ends a line.
  void Wrap(const std::string& text, const std::string& first, const std::string& rest) {
    std::string line = first;
    size_t width = widths_.Of(first);
    bool empty = true;
    const auto flush = [&] {
      lines_.push_back(line);
      line = rest;
      width = widths_.Of(rest);
      empty = true;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find_first_of(" \n", pos);
      if (end == std::string::npos) end = text.size();
      if (end > pos) {
        const std::string word = text.substr(pos, end - pos);
        const size_t w = widths_.Of(word);
        if (!empty && width + 1 + w > kColumns) flush();
        if (!empty) {
          line += " ";
          ++width;
        }
        line += word;
        width += w;
        empty = false;
      }
      if (end < text.size() && text[end] == '\n') flush();
      pos = end + 1;
    }
    if (!empty || line != rest) flush();
  }

  // The targets of the links met since the last list.
  void Links() {
    if (links_.empty()) return;
    Blank();
    for (const std::string& target : links_)
      lines_.push_back("[" + std::to_string(++listed_) + "] " + target);
    links_.clear();
    lines_.push_back("");
  }

  // Columns of a UTF-8 text once stored: a character code page 437 has takes one, another the
  // length of its closest form, a combining mark none (it joins the letter before it).
  class Widths {
   public:
    size_t Of(const std::string& text) {
      size_t width = 0;
      for (size_t pos = 0; pos < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
          ++width, ++pos;
          continue;
        }
        uint32_t cp = 0;
        if (!NextCodePoint(text, &pos, &cp)) {
          ++width;
        } else if (StorableCp437(cp) >= 0) {
          ++width;
        } else if (u_getCombiningClass(static_cast<UChar32>(cp)) == 0) {
          width += fallback_.Closest(cp).size();
        }
      }
      return width;
    }

   private:
    Cp437Fallback fallback_;
  };

  const std::string& name_;
  std::vector<Frame> frames_;
  std::vector<std::string> lines_;
  std::vector<std::string> links_;  // not yet listed
  size_t listed_ = 0;
  Widths widths_;
  RenderedMarkdown out_;
};

// At most how many cells the parser makes of the text's tables: for each line that can be a
// table's delimiter row (only |, -, : and blanks, with a | and a -, after a quote's > marks),
// its columns times the lines up to the next blank one.
size_t TableCellBound(const std::string& text) {
  size_t cells = 0, columns = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t i = text.find_first_not_of(" \t>", pos);
    if (i == std::string::npos || i >= end) {
      columns = 0;  // a blank line ends a table
    } else if (columns > 0) {
      cells += columns;
    } else {
      size_t dashes = 0;
      bool pipe = false, other = false;
      for (size_t k = i; k < end && !other; ++k) {
        const char c = text[k];
        if (c == '-' && (k == i || text[k - 1] != '-')) ++dashes;
        pipe = pipe || c == '|';
        other = c != '-' && c != '|' && c != ':' && c != ' ' && c != '\t' && c != '\r';
      }
      if (!other && pipe && dashes > 0) {
        columns = dashes;
        cells += 2 * columns;  // the heading row and the delimiter row
      }
    }
    pos = end + 1;
  }
  return cells;
}

}  // namespace

RenderedMarkdown RenderMarkdown(const std::string& utf8, const std::string& name) {
  cmark_gfm_core_extensions_ensure_registered();
  const size_t table_cells = TableCellBound(utf8);
  std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(
      cmark_parser_new(CMARK_OPT_DEFAULT), &cmark_parser_free);
  if (!parser) throw Error(name, 0, 0, "out of memory for the Markdown parser");
  for (const char* extension : kExtensions) {
    if (table_cells > kMaxTableCells && std::string(extension) == "table") continue;
    cmark_syntax_extension* found = cmark_find_syntax_extension(extension);
    if (found != nullptr) cmark_parser_attach_syntax_extension(parser.get(), found);
  }
  cmark_parser_feed(parser.get(), utf8.data(), utf8.size());
  std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
      cmark_parser_finish(parser.get()), &cmark_node_free);
  if (!document) return {};
  RenderedMarkdown rendered = Renderer(name).Render(document.get());
  if (table_cells > kMaxTableCells) rendered.table_cells = table_cells;
  return rendered;
}

}  // namespace authoring
