// authoring/html_target.hpp - documents as web pages: the binary image a page carries.
//
// A web document is the web stub (a page whose script and wasm module come first, the module
// as base64 behind the image tag) with the rest of the image - container and trailer - as more
// of the same base64, then a fixed tail that closes the page. The image is what every other
// target's file is (program part, container, trailer): the tool reads, checks and stamps it, and
// the page's script hands the same bytes to the viewer for its self-check.
#pragma once

#include <cstddef>
#include <string>

#include "authoring/container.hpp"

namespace authoring {

constexpr const char* kHtmlTarget = "html";

// The page begins as the web stub does and holds the image tag.
bool IsHtmlPage(const Bytes& file);
// The image the page carries; throws Error naming path when its base64 is broken.
Bytes ImageOfPage(const Bytes& page, const std::string& path);
// The stub page's text up to its image, the image as base64, and (closed) the tail. The stub's
// module is a multiple of 3 bytes long, so the stub page itself is the document page's beginning.
Bytes PageWithImage(const Bytes& stub_page, const Bytes& image, const std::string& path,
                    bool closed = true);
// The bytes of the page that stand for the image's first program_size bytes: for a document,
// the stub page it was made with.
size_t PageBytesFor(const Bytes& page, size_t program_size);

// Browsers open a file from the disk as a page only by its extension: empty when output ends in
// .html or .htm (or is standard output), else the warning.
std::string HtmlNameWarning(const std::string& output);

}  // namespace authoring
