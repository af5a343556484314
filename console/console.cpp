#include "console/console.h"

namespace console {

void StartUp() {}                   // placeholder
void ClearWindow() {}               // placeholder
void Transfer(std::string_view) {}  // placeholder

}  // namespace console
