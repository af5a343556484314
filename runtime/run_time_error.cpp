#include "runtime/run_time_error.h"

#include <cstring>

#include "runtime/error_stream.h"
#include "runtime/floating_point_environment.h"
#include "runtime/run_time_error_report.h"

namespace runtime {
namespace {

constexpr std::size_t kWord = sizeof(std::uintptr_t);

// The address `words` words from `frame`, if the word there lies inside the
// stack; 0 where it does not.
std::uintptr_t WordInside(std::uintptr_t frame, std::ptrdiff_t words, StackBounds stack) {
  const std::uintptr_t offset = static_cast<std::uintptr_t>(words) * kWord;
  const std::uintptr_t address = frame + offset;
  const bool wrapped = words < 0 ? address > frame : address < frame;
  if (wrapped || address < stack.lowest || stack.highest - stack.lowest < kWord ||
      address > stack.highest - kWord) {
    return 0;
  }
  return address;
}

std::uintptr_t ReadWord(std::uintptr_t address) {
  std::uintptr_t word = 0;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the walk gets frames as addresses
  std::memcpy(&word, reinterpret_cast<const void*>(address), kWord);
  return word;
}

void WriteAddressLine(ErrorStream& stream, std::uintptr_t address) {
  stream.Write("  $");
  stream.WriteHex8(address);
  stream.EndLine();
}

}  // namespace

CallChain WalkCallChain(std::uintptr_t frame, StackBounds stack, FrameLayout layout) {
  CallChain chain;
  while (chain.count < CallChain::kMaxCalls && frame != 0) {
    const std::uintptr_t link = WordInside(frame, layout.caller_frame_at, stack);
    if (link == 0) break;
    const std::uintptr_t next_frame = ReadWord(link);
    const bool next_is_outer = next_frame != 0 && next_frame > frame;
    // A back chain keeps the return address in the caller's frame: only a
    // caller's frame further out can be read for it.
    if (layout.return_address_in_caller_frame && !next_is_outer) break;
    const std::uintptr_t slot =
        WordInside(layout.return_address_in_caller_frame ? next_frame : frame,
                   layout.return_address_at, stack);
    if (slot == 0) break;
    const std::uintptr_t return_address = ReadWord(slot);
    if (return_address == 0) break;
    chain.return_addresses[chain.count++] = return_address;
    if (!next_is_outer) break;
    frame = next_frame;
  }
  return chain;
}

void WriteRunTimeErrorReport(const RunTimeError& error) {
  // Every address as the executable was linked, wherever it was loaded: the
  // same digits in each run, and the ones addr2line and objdump show for the
  // installed file.
  const std::uintptr_t bias = platform::LoadBias();
  const std::uintptr_t code_address = error.code_address - bias;
  ErrorStream stream;
  stream.Write("Runtime error ");
  stream.WriteDecimal(error.number);
  stream.Write(" at $");
  stream.WriteHex8(code_address);
  stream.EndLine();
  WriteAddressLine(stream, code_address);
  // The stack bounds are looked up only now: a normal run never pays for it.
  const CallChain chain = WalkCallChain(error.frame, platform::ThreadStackBounds(), kFrameLayout);
  for (std::size_t i = 0; i < chain.count; ++i) {
    WriteAddressLine(stream, chain.return_addresses[i] - bias);
  }
  stream.EndLine();
}

void RaiseRunTimeError(std::uint16_t number, std::uintptr_t code_address, std::uintptr_t frame) {
  EndRunAfterError({.number = number, .code_address = code_address, .frame = frame});
}

void FloatingPointFault(std::uint16_t number, std::uintptr_t code_address, std::uintptr_t frame) {
  // Nothing that runs from here on may meet the faulting state again.
  SetRunFloatingPointEnvironment();
  RaiseRunTimeError(number, code_address, frame);
}

}  // namespace runtime
