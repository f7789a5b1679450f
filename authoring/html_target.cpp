// authoring/html_target.cpp - the image inside a web page, read and written as base64.
#include "authoring/html_target.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "authoring/error.hpp"

namespace authoring {

namespace {

// Carries a document's image inside a web page as base64. ImageStart finds where the base64
// begins, and the other functions build on it: ImageOfPage decodes what follows, while
// PageWithImage keeps a stub page's text up to that place and encodes an image behind it.
// ImageOfPage and PageBytesFor expect a page that IsHtmlPage accepts, because they do not test for
// a missing tag themselves.
constexpr std::string_view kStart = "<!DOCTYPE html>\n<!-- A selfdoc web document";
constexpr std::string_view kImageTag =
    "<script id=\"selfdoc-image\" type=\"application/octet-stream\">\n";
constexpr std::string_view kTail = "\n</script>\n</body>\n</html>\n";

std::string_view View(const Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Where the base64 begins, or npos.
size_t ImageStart(const Bytes& page) {
  const std::string_view text = View(page);
  const size_t tag = text.find(kImageTag);
  return tag == std::string_view::npos ? tag : tag + kImageTag.size();
}

}  // namespace

bool IsHtmlPage(const Bytes& file) {
  // substr shortens itself to a small file, which then simply compares unequal.
  return View(file).substr(0, kStart.size()) == kStart &&
         ImageStart(file) != std::string_view::npos;
}

Bytes ImageOfPage(const Bytes& page, const std::string& path) {
  std::string_view text = View(page).substr(ImageStart(page));
  // A stub page ends with its module; a document page with the tail.
  if (text.size() >= kTail.size() && text.substr(text.size() - kTail.size()) == kTail)
    text.remove_suffix(kTail.size());
  // Checked before decoding because EVP_DecodeBlock skips blanks at the ends of its input, and the
  // sizes below count on four characters for every three bytes.
  if (text.size() % 4 != 0 || text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"
                                                     "qrstuvwxyz0123456789+/=") != text.npos)
    throw Error(path, 0, 0, "the page's image is not whole base64 (the page was changed)");
  Bytes image(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(image.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) throw Error(path, 0, 0, "the page's image is not valid base64");
  // The decoder counts the padding's bytes too.
  size_t padding = 0;
  // "TWE=" decodes to 3 bytes, one of them padding, so 2 remain.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i)
    ++padding;
  image.resize(static_cast<size_t>(n) - padding);
  return image;
}

Bytes PageWithImage(const Bytes& stub_page, const Bytes& image, const std::string& path,
                    bool closed) {
  const size_t start = ImageStart(stub_page);
  if (start == std::string_view::npos) throw Error(path, 0, 0, "not a web stub (no image tag)");
  // The stub's own base64 is dropped here, so image must begin with the program part again.
  Bytes page(stub_page.begin(), stub_page.begin() + static_cast<std::ptrdiff_t>(start));
  const size_t at = page.size();
  // The extra byte is for the 0 that EVP_EncodeBlock writes at the end; the next resize removes
  // it. An image of 4 bytes takes 8 characters and that 0.
  page.resize(at + (image.size() + 2) / 3 * 4 + 1);
  const int n = EVP_EncodeBlock(page.data() + at, image.data(), static_cast<int>(image.size()));
  page.resize(at + static_cast<size_t>(n));
  if (closed) page.insert(page.end(), kTail.begin(), kTail.end());
  return page;
}

std::string HtmlNameWarning(const std::string& output) {
  std::string extension = std::filesystem::path(output).extension().string();
  // Lower case lets .HTML pass; tolower needs the unsigned value for bytes above 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (output == "-" || extension == ".html" || extension == ".htm") return "";
  return "'" + output + "' does not end in .html: a browser opens a file from the disk as a " +
         "page only by that name";
}

size_t PageBytesFor(const Bytes& page, size_t program_size) {
  // Base64 comes in whole groups: 300 program bytes stand for 400 characters, 301 for 404. The
  // result never passes the page's end.
  return std::min(page.size(), ImageStart(page) + (program_size + 2) / 3 * 4);
}

}  // namespace authoring
