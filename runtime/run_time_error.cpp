#include "runtime/run_time_error.h"

#include <cstring>

#include "runtime/error_stream.h"
#include "runtime/floating_point_environment.h"
#include "runtime/run_time_error_report.h"

namespace runtime {
namespace {

constexpr std::size_t kWord = sizeof(std::uintptr_t);

// A frame is read as two words, the saved frame pointer and the return
// address: both must lie inside the stack.
bool FrameIsInside(std::uintptr_t frame, StackBounds stack) {
  return frame >= stack.lowest && stack.highest - stack.lowest >= 2 * kWord &&
         frame <= stack.highest - 2 * kWord;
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

CallChain WalkCallChain(std::uintptr_t frame, StackBounds stack) {
  CallChain chain;
  while (chain.count < CallChain::kMaxCalls && FrameIsInside(frame, stack)) {
    const std::uintptr_t return_address = ReadWord(frame + kWord);
    if (return_address == 0) break;
    chain.return_addresses[chain.count++] = return_address;
    const std::uintptr_t next_frame = ReadWord(frame);
    if (next_frame == 0 || next_frame <= frame) break;
    frame = next_frame;
  }
  return chain;
}

void WriteRunTimeErrorReport(const RunTimeError& error) {
  ErrorStream stream;
  stream.Write("Runtime error ");
  stream.WriteDecimal(error.number);
  stream.Write(" at $");
  stream.WriteHex8(error.code_address);
  stream.EndLine();
  WriteAddressLine(stream, error.code_address);
  // The stack bounds are looked up only now: a normal run never pays for it.
  const CallChain chain = WalkCallChain(error.frame, platform::ThreadStackBounds());
  for (std::size_t i = 0; i < chain.count; ++i) {
    WriteAddressLine(stream, chain.return_addresses[i]);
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
