/*
 * Forwards the console calls to one shared writer; StartUp must come first, since it gives the
 * writer its screen.
 */
#include "console/console.h"

#include "console/console_writer.h"
#include "console/screen.h"
#include "runtime/end_sequence.h"

namespace console {
namespace {

// Initialised at compile time, so static initialisation order cannot matter.
constinit ConsoleWriter writer;

void ShutDown() { writer.ShutDown(); }

}  // namespace

void StartUp() {
  writer.StartUp(PlatformScreen());
  runtime::RegisterFinaliser(ShutDown);
}

void ClearWindow() { writer.Clear(); }

void Transfer(std::string_view bytes) { writer.Transfer(bytes); }

}  // namespace console
