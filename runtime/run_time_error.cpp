#include "runtime/run_time_error.h"

#include <cstdlib>

namespace runtime {

void RaiseRunTimeError(std::uint16_t number, std::uintptr_t, std::uintptr_t) {
  std::exit(number);  // placeholder
}

}  // namespace runtime
