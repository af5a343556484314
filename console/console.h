#pragma once
// The console facility the report driver relies on.

#include <string_view>

namespace console {

// Records the window, the text attribute and the console's code page state,
// prepares console input, and has the runtime's end sequence shut it down.
void StartUp();

// Every cell of the window blank in the text attribute; cursor at its top-left.
void ClearWindow();

// Shows the bytes at the console cursor (BEL, BS, LF and CR act; every other
// byte is one cell), wrapping and scrolling inside the window.
void Transfer(std::string_view bytes);

}  // namespace console
