// authoring/markdown.cpp - walking cmark's tree into lines of at most 80 columns.
#include "authoring/markdown.hpp"

#include <cmark.h>

#include <memory>

#include "authoring/cp437_text.hpp"
#include "authoring/text_input.hpp"

namespace authoring {

namespace {

// Columns of a UTF-8 text: one a code point, but combining marks none.
size_t Width(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++width;
  return width;
}

class Renderer {
 public:
  RenderedMarkdown Render(cmark_node* document) {
    Blocks(document, "", "");
    Links();
    while (!lines_.empty() && lines_.back().empty())
      lines_.pop_back();
    for (const std::string& line : lines_)
      out_.text += line + "\n";
    return std::move(out_);
  }

 private:
  void Blank() {
    if (!lines_.empty() && !lines_.back().empty()) lines_.push_back("");
  }

  // The children of node, each block with first the margin of its first line, then rest.
  void Blocks(cmark_node* node, const std::string& first, const std::string& rest) {
    std::string margin = first;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr;
         child = cmark_node_next(child)) {
      Block(child, margin, rest);
      margin = rest;
    }
  }

  void Block(cmark_node* node, const std::string& first, const std::string& rest) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_HEADING: {
        Links();
        Blank();
        std::string title = Inline(node);
        out_.headings.push_back(
            {static_cast<int>(lines_.size()) + 1, cmark_node_get_heading_level(node), title});
        Wrap(title, first, rest);
        std::string rule;
        char c = cmark_node_get_heading_level(node) == 1 ? '=' : '-';
        rule.assign(std::min<size_t>(Width(title), kScreenColumns - Width(rest)), c);
        lines_.push_back(rest + rule);
        lines_.push_back("");
        break;
      }
      case CMARK_NODE_PARAGRAPH:
        Wrap(Inline(node), first, rest);
        if (!InTightList(node)) lines_.push_back(rest.substr(0, rest.find_last_not_of(' ') + 1));
        break;
      case CMARK_NODE_CODE_BLOCK: {
        std::string code = Literal(node);
        if (!code.empty() && code.back() == '\n') code.pop_back();
        std::string margin = first;
        size_t start = 0;
        for (;;) {
          size_t end = code.find('\n', start);
          lines_.push_back(margin + "    " + code.substr(start, end - start));
          margin = rest;
          if (end == std::string::npos) break;
          start = end + 1;
        }
        lines_.push_back("");
        break;
      }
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
        for (size_t i = Width(rest); i < static_cast<size_t>(kScreenColumns); ++i)
          rule += "\xE2\x94\x80";
        lines_.push_back(rest + rule);
        lines_.push_back("");
        break;
      }
      case CMARK_NODE_BLOCK_QUOTE:
        Blocks(node, first + "> ", rest + "> ");
        // The quote's last paragraph leaves a bare margin behind it.
        if (!lines_.empty() && lines_.back() == rest + ">") lines_.back() = "";
        break;
      case CMARK_NODE_LIST: {
        bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        int number = cmark_node_get_list_start(node);
        std::string margin = first;
        for (cmark_node* item = cmark_node_first_child(node); item != nullptr;
             item = cmark_node_next(item)) {
          std::string bullet = ordered ? std::to_string(number++) + ". " : "\xE2\x88\x99 ";
          Blocks(item, margin + bullet, rest + std::string(Width(bullet), ' '));
          margin = rest;
        }
        if (cmark_node_get_list_tight(node)) lines_.push_back("");
        break;
      }
      default:
        Blocks(node, first, rest);
        break;
    }
  }

  static bool InTightList(cmark_node* paragraph) {
    cmark_node* item = cmark_node_parent(paragraph);
    if (item == nullptr || cmark_node_get_type(item) != CMARK_NODE_ITEM) return false;
    cmark_node* list = cmark_node_parent(item);
    return list != nullptr && cmark_node_get_list_tight(list);
  }

  static std::string Literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text != nullptr ? text : "";
  }

  // The inline content as plain text: soft breaks are blanks, hard breaks LF, a link its text
  // and its number.
  std::string Inline(cmark_node* node) {
    std::string text;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr;
         child = cmark_node_next(child)) {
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
          std::string label = Inline(child);
          const char* url = cmark_node_get_url(child);
          std::string target = url != nullptr ? url : "";
          if (target.empty() || target == label) {
            text += label;
          } else {
            links_.push_back(target);
            text += label + " [" + std::to_string(links_.size() + listed_) + "]";
          }
          break;
        }
        default:
          text += Inline(child);
          break;
      }
    }
    return text;
  }

  // Words filled into lines of at most 80 columns; a hard break (LF) ends a line.
  void Wrap(const std::string& text, const std::string& first, const std::string& rest) {
    std::string line = first;
    size_t width = Width(first);
    bool empty = true;
    const auto flush = [&] {
      lines_.push_back(line);
      line = rest;
      width = Width(rest);
      empty = true;
    };
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t end = text.find_first_of(" \n", pos);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(pos, end - pos);
      if (!word.empty()) {
        size_t w = Width(word);
        if (!empty && width + 1 + w > static_cast<size_t>(kScreenColumns)) flush();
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

  std::vector<std::string> lines_;
  std::vector<std::string> links_;  // not yet listed
  size_t listed_ = 0;
  RenderedMarkdown out_;
};

}  // namespace

RenderedMarkdown RenderMarkdown(const std::string& utf8) {
  std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
      cmark_parse_document(utf8.data(), utf8.size(), CMARK_OPT_DEFAULT), &cmark_node_free);
  if (!document) return {};
  return Renderer().Render(document.get());
}

}  // namespace authoring
