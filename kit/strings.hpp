// kit/strings.hpp - the string helpers of the kit and the run time.
#pragma once

#include <cstdint>

#include "kit/text.hpp"

namespace platform {

// Exactly width characters: the text at the left, filled on the right; a longer text loses
// its end.
String PadLeft(TextView text, int width, uint8_t fill);
// Exactly width characters, the text centred with the odd fill character on the right; a
// longer text loses both ends alike (the odd character from the right).
String PadCenter(TextView text, int width, uint8_t fill);
// a to z become capitals; nothing else changes.
String Upper(TextView text);
String IntToText(int32_t number);
// Position (from 1) of the first capital A to Z; 0 when there is none.
int FirstCapitalPos(TextView text);
// The first capital A to Z; 0 when there is none.
uint8_t FirstCapital(TextView text);
// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits. Returns
// 0 when the whole text is a number, else the position (from 1) of the first bad character;
// an empty text, a blank after the number and magnitudes of 2^31 or more are errors.
int TextToInt(TextView text, int32_t* value);

}  // namespace platform
