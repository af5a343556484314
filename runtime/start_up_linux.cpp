#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

#include "runtime/null_frame_entry.h"
#include "runtime/platform.h"
#include "runtime/processor.h"

extern "C" void EnterWithNullFrame(void (*body)()) asm("calc_enter_with_null_frame");

asm("    .text\n"
    "    .globl calc_enter_with_null_frame\n"
    "    .type calc_enter_with_null_frame, %function\n"
    "    .p2align 2\n"
    "calc_enter_with_null_frame:\n" CALC_NULL_FRAME_ENTRY
    "    .size calc_enter_with_null_frame, .-calc_enter_with_null_frame\n");

namespace runtime::platform {
namespace {

// Reads the lines of /proc/self/maps in a fixed buffer (this runs inside the
// fault capture: open, read and close only) and hands each to `on_line`
// until it returns true. A line longer than the buffer is cut.
template <typename OnLine>
void ForEachMapsLine(OnLine on_line) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char chunk[1024];
  char line[256];
  std::size_t used = 0;
  bool found = false;
  while (!found) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && !found; ++i) {
      if (chunk[i] == '\n') {
        found = on_line(std::string_view(line, used));
        used = 0;
      } else if (used < sizeof line) {
        line[used++] = chunk[i];
      }
    }
  }
  close(fd);
}

// Reads hex digits from the front of `text`, taking them off.
std::uintptr_t TakeHex(std::string_view& text) {
  std::uintptr_t value = 0;
  while (!text.empty()) {
    const char c = text.front();
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      break;
    }
    value = value << 4 | digit;
    text.remove_prefix(1);
  }
  return value;
}

}  // namespace

// The main thread's stack is the "[stack]" mapping: "lowest-highest perms ...".
StackBounds ThreadStackBounds() {
  StackBounds bounds{.lowest = 0, .highest = 0};
  ForEachMapsLine([&bounds](std::string_view line) {
    if (!line.ends_with("[stack]")) return false;
    bounds.lowest = TakeHex(line);
    if (line.empty() || line.front() != '-') return true;
    line.remove_prefix(1);
    bounds.highest = TakeHex(line);
    if (bounds.highest < bounds.lowest) bounds.highest = bounds.lowest;
    return true;
  });
  return bounds;
}

void CallWithNullFrame(void (*body)()) { EnterWithNullFrame(body); }

void EndProcess(int status) { _exit(status); }

}  // namespace runtime::platform
