/*
 * Collects text in a 256-byte buffer and passes it to the sink at a line end, on a flush, or when
 * more bytes arrive than fit. Field writes and line ends first ask ReadyToWrite, so one refused
 * write silences later ones, on every stream, until TakePendingIoError clears the shared code.
 * HandOn uses the sink unchecked, so callers must establish output mode first.
 */
#include "report/output_stream.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "report/format_real.h"
#include "runtime/run_time_error.h"

namespace report {
namespace {

std::uint16_t pending_io_error = 0;

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::uint16_t TakePendingIoError() { return std::exchange(pending_io_error, 0); }

void OutputStream::OpenForOutput(TransferSink& sink) {
  mode_ = Mode::kOutput;
  sink_ = &sink;
  // Bytes left from earlier use are dropped, not handed on.
  used_ = 0;
}

void OutputStream::OpenForInput() {
  mode_ = Mode::kInput;
  sink_ = nullptr;
  used_ = 0;
}

void OutputStream::Close() {
  mode_ = Mode::kClosed;
  sink_ = nullptr;
  used_ = 0;
}

void OutputStream::WriteText(std::string_view bytes, int w) {
  if (!ReadyToWrite()) return;
  // A negative width becomes 0 before the cast, which would otherwise make it a huge blank count.
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  if (bytes.size() < width) PutBlanks(width - bytes.size());
  Put(bytes);
}

void OutputStream::WriteNumber(double value, int d, int w) {
  if (!ReadyToWrite()) return;
  std::array<char, kMaxRealText> text;
  Put(std::string_view(text.data(), FormatReal(value, d, w, text)));
}

void OutputStream::EndLine() {
  if (!ReadyToWrite()) return;
  Put(kLineEnd);
  HandOn();
}

void OutputStream::Flush() {
  // A pending error isn't consulted, so text already buffered still goes out.
  if (mode_ != Mode::kOutput || used_ == 0) return;
  HandOn();
}

// A write that can't go ahead records why, and the I/O check reports it.
bool OutputStream::ReadyToWrite() {
  if (pending_io_error != 0) return false;
  switch (mode_) {
    case Mode::kOutput:
      return true;
    case Mode::kInput:
      pending_io_error = runtime::kErrorFileNotOpenForOutput;
      return false;
    case Mode::kClosed:
      pending_io_error = runtime::kErrorFileNotOpen;
      return false;
  }
  return false;
}

// Bytes that don't fit fill the buffer up, go on in one transfer, and the
// rest continues in the emptied buffer.
void OutputStream::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = kBufferSize - used_;
    const std::size_t taken = std::min(room, bytes.size());
    std::copy_n(bytes.data(), taken, buffer_.data() + used_);
    used_ += taken;
    bytes.remove_prefix(taken);
    // An exactly full buffer waits: 250 bytes held plus 10 makes one transfer and leaves 4, while
    // 250 plus 6 stays until the next write or flush.
    if (used_ == kBufferSize && !bytes.empty()) HandOn();
  }
}

void OutputStream::PutBlanks(std::size_t count) {
  constexpr std::string_view kBlanks =
      "                                                                ";
  while (count > 0) {
    const std::size_t taken = std::min(count, kBlanks.size());
    Put(kBlanks.substr(0, taken));
    count -= taken;
  }
}

void OutputStream::HandOn() {
  sink_->Transfer(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

namespace {
// Constant-initialised, so it is usable before dynamic initialisers run, and starts closed.
constinit OutputStream standard_output;
}  // namespace

OutputStream& StandardOutput() { return standard_output; }

}  // namespace report
