#include "runtime/start_up.h"

#include "runtime/end_sequence.h"

namespace runtime {

void RunProgram(void (*body)()) {  // placeholder
  body();
  EndRun();
}

}  // namespace runtime
