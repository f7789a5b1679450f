// viewer/help.hpp - the help window: the viewer's key summary.
#pragma once

namespace viewer {

// Shows the key summary in the status colours until the next key or mouse event, which is
// dropped, then puts back what lay beneath.
void ShowHelp();

}  // namespace viewer
