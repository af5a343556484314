#pragma once
// One screen update's bytes, collected and then written to standard output:
// with a single write(2) where they fit in the buffer and the terminal takes
// them at once; in more where they outgrow it, what is collected going out
// whenever the next piece does not fit; and always to the last byte where the
// terminal takes them in parts or makes the writer wait.
// The bytes stay until they are discarded, so that an update cut short by a
// stop of the process can be written again.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "runtime/write_all_linux.h"

namespace console {

class AppendBuffer {
 public:
  static constexpr std::size_t kCapacity = 4096;

  void Append(std::string_view bytes) {
    if (bytes.size() > data_.size() - used_) {
      AppendAfterFlush(bytes);
      return;
    }
    Put(bytes);
  }

  // The bytes appended since the last discard, which are all of them unless
  // some were spilled.
  std::size_t size() const { return used_; }
  // Whether the update outgrew the buffer, so that its first bytes have been
  // written out already and are gone.
  bool Spilled() const { return spilled_; }

  // The bytes from `first` on, appended last, go before the others.
  void MoveToFront(std::size_t first) {
    std::rotate(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(first),
                data_.begin() + static_cast<std::ptrdiff_t>(used_));
  }

  // Writes the bytes to standard output, unless the process is continued more
  // often than `times_continued` on the way; they stay for another try. A
  // write error loses the rest (kFailed) and is not reported further: the
  // console writer reports none.
  runtime::WriteEnd Flush(int times_continued) {
    const runtime::WriteEnd end =
        runtime::WriteAllUnlessContinued(STDOUT_FILENO, data_.data(), used_, times_continued);
    return lost_ ? runtime::WriteEnd::kFailed : end;
  }

  void Discard() {
    used_ = 0;
    spilled_ = false;
    lost_ = false;
  }

 private:
  void Spill() {
    if (!runtime::WriteAll(STDOUT_FILENO, data_.data(), used_)) {
      lost_ = true;
    }
    used_ = 0;
    spilled_ = true;
  }

  // A piece that does not fit in what is left goes out after what is there;
  // one longer than the whole buffer (a long run of text) in buffer-sized
  // parts.
  [[gnu::noinline]] void AppendAfterFlush(std::string_view bytes) {
    Spill();
    while (bytes.size() > data_.size()) {
      Put(bytes.substr(0, data_.size()));
      Spill();
      bytes.remove_prefix(data_.size());
    }
    Put(bytes);
  }

  // Most pieces are one to three bytes: for those a loop beats a call to
  // memcpy.
  static constexpr std::size_t kShortPiece = 8;

  void Put(std::string_view bytes) {
    char* out = data_.data() + used_;
    used_ += bytes.size();
    if (bytes.size() > kShortPiece) {
      std::memcpy(out, bytes.data(), bytes.size());
      return;
    }
    for (const char byte : bytes) {
      *out++ = byte;
    }
  }

  std::array<char, kCapacity> data_{};
  std::size_t used_ = 0;
  bool spilled_ = false;
  bool lost_ = false;
};

}  // namespace console
