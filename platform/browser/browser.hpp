// platform/browser/browser.hpp - what the web page's script provides to the core compiled to wasm.
//
// Each function below is imported from the page (platform/browser/backend.js, module "env").
// The two that wait, WaitForEvent and SleepFor, may return to the browser in the middle: the
// build instruments the module with binaryen's asyncify, which unwinds the core's stack when the
// page has nothing yet and rewinds it when the awaited event or time has come.
#pragma once

#include <cstdint>

#define SELFDOC_IMPORT(name) __attribute__((import_module("env"), import_name(name)))

namespace browser {

extern "C" {
// Shows the 4000 bytes of cells (character, attribute) and the cursor, shown or hidden.
SELFDOC_IMPORT("present") void Show(const void* cells, int column, int row, int shown);
// The next event as kind * 256 + code (platform::InputEvent); waits for one when none is queued.
SELFDOC_IMPORT("wait_event") int WaitForEvent();
SELFDOC_IMPORT("key_waiting") int KeyWaiting();
SELFDOC_IMPORT("buttons") int ButtonsHeld();
SELFDOC_IMPORT("restart_mouse") void ForgetMouse();
SELFDOC_IMPORT("sleep") void SleepFor(int milliseconds);
// The program ends: the page keeps the last screen and says so. Never returns.
SELFDOC_IMPORT("exit") void EndProgram(int code, const char* message, int length);

// The document's binary image (program part, container, trailer), read by position.
SELFDOC_IMPORT("image_size") uint32_t ImageSize();
SELFDOC_IMPORT("image_read") uint32_t ReadImage(uint32_t position, void* to, uint32_t count);

// A file the reader saves: begun with its name (UTF-8), written, then handed to the browser as
// a download, or dropped.
SELFDOC_IMPORT("save_begin") void SaveBegin(const char* name, int length);
SELFDOC_IMPORT("save_write") void SaveWrite(const void* bytes, uint32_t count);
SELFDOC_IMPORT("save_end") void SaveEnd(int keep);

// A print job's bytes; at its end the page opens the browser's print dialog on them.
SELFDOC_IMPORT("print_begin") void PrintBegin();
SELFDOC_IMPORT("print_write") void PrintWrite(const void* bytes, uint32_t count);
SELFDOC_IMPORT("print_end") void PrintEnd();

// Standard output (the run for "Save as text"); the page makes a file of it.
SELFDOC_IMPORT("output") void Output(const void* bytes, uint32_t count);
// A remark beside the program's output ("<program>: <message>"), for the browser's console.
SELFDOC_IMPORT("remark") void Remark(const char* line, int length);
// Whether this run writes its text out (no screen) rather than showing it.
SELFDOC_IMPORT("text_run") int TextRun();
}

}  // namespace browser
