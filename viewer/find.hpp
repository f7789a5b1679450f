// viewer/find.hpp - the Find, Find Next and Go to line commands over the viewer's state.
#pragma once

#include "viewer/viewer.hpp"

namespace viewer {

// Asks for a search text on row 25 (it replaces SearchText, an empty line included), then
// searches from SearchLine on. Esc leaves the prompt with nothing done.
void PromptFind(ViewerState& state);
// Looks for SearchText, letters a to z matched without regard to case, from SearchLine to the
// last line. A hit sets HitColumn, HitText (in the line's own case), TopLine and SearchLine;
// a miss changes nothing. The search never wraps to the beginning.
void SearchForward(ViewerState& state);
// Asks for a line number on row 25; a valid one becomes TopLine (its low 16 bits, signed).
// Jumped is set in every case so that the viewer redraws, except when Esc left the prompt:
// then nothing is done.
void PromptGotoLine(ViewerState& state);

}  // namespace viewer
