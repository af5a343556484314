#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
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

// The linker's symbol for the executable's own ELF header, which the first
// loaded segment (file offset 0) maps: its address now against the address
// that segment was linked at. The kernel says where the program headers are.
extern "C" const ElfW(Ehdr) __ehdr_start;  // NOLINT(bugprone-reserved-identifier)

std::uintptr_t LoadBias() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the auxiliary vector gives an address
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
  const unsigned long count = getauxval(AT_PHNUM);
  for (unsigned long i = 0; segments != nullptr && i < count; ++i) {
    if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
      return reinterpret_cast<std::uintptr_t>(&__ehdr_start) - segments[i].p_vaddr;
    }
  }
  return 0;
}

void CallWithNullFrame(void (*body)()) { EnterWithNullFrame(body); }

void EndProcess(int status) { _exit(status); }

}  // namespace runtime::platform
