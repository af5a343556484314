#pragma once
// The buffered text stream that report lines are written to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace report {

// Where a stream hands its buffered bytes, one transfer at a time.
class TransferSink {
 public:
  virtual void Transfer(std::string_view bytes) = 0;

 protected:
  ~TransferSink() = default;
};

// The pending I/O error code of the text streams: 0 for none. While it is set,
// every write does nothing. Clears the pending code and returns it.
std::uint16_t TakePendingIoError();

class OutputStream {
 public:
  static constexpr std::size_t kBufferSize = 256;

  void OpenForOutput(TransferSink& sink);
  // Test seams: the program's stream stays open for output all through the
  // run. These put it in the states whose writes record 103 and 105, for the
  // stream's tests and the run-time error probe, which shows the I/O check
  // ending a run with each (tests/probes/io_faults.h).
  void OpenForInput();
  void Close();

  // The field writes, each with its field's width w, as the stream offers
  // them. The report writes every field with w = 0 (report_line.cpp); other
  // widths are reached by the stream's tests only.
  // Blanks first when the text is shorter than w, then the bytes.
  void WriteText(std::string_view bytes, int w);
  // FormatReal's text for value, d and w.
  void WriteNumber(double value, int d, int w);
  // CR LF, then everything buffered in one transfer.
  void EndLine();
  // Hands on whatever is buffered; nothing when the buffer is empty.
  void Flush();

 private:
  enum class Mode { kClosed, kInput, kOutput };

  bool ReadyToWrite();
  void Put(std::string_view bytes);
  void PutBlanks(std::size_t count);
  void HandOn();

  Mode mode_ = Mode::kClosed;
  TransferSink* sink_ = nullptr;
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

// The standard output stream.
OutputStream& StandardOutput();

}  // namespace report
