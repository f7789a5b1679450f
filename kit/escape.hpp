// kit/escape.hpp - names and values from outside made safe to write into a message.
//
// A file name, a title or an environment value may hold bytes that a terminal takes as
// commands (ESC, the C1 control CSI, BEL ...) or characters that reorder what follows (the
// bidirectional controls). Every such character is written as a visible escape instead, so
// that a message shows what the name holds and the terminal does nothing: ESC as \e, another
// control or a byte that is not part of valid UTF-8 as \xNN, a control or format character
// beyond ASCII as \uNNNN; a backslash is doubled, so that an escape cannot be faked.
#pragma once

#include <cstdint>

namespace platform {

// The longest text EscapeCharacter writes for one character ("\u202e" is 6 bytes).
constexpr int kEscapeMax = 6;

// Takes the character at the start of text (length at least 1) and writes how a message shows
// it into out (at most kEscapeMax bytes, no closing 0). Returns the bytes written; *used tells
// how many bytes of text the character took (1 to 4).
int EscapeCharacter(const uint8_t* text, int length, int* used, char* out);

// The whole of text (a C string; null is taken as empty) escaped into out, which holds capacity
// bytes with the closing 0. What does not fit is cut at a whole escape. Returns the length.
int EscapeText(const char* text, char* out, int capacity);

}  // namespace platform
