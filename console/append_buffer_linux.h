#pragma once
// One screen update's bytes, collected and then written to standard output:
// with a single write(2) where they fit in the buffer and the terminal takes
// them at once; in more where they outgrow it, what is collected going out
// whenever the next piece does not fit; and always to the last byte where the
// terminal takes them in parts or makes the writer wait.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "runtime/write_all_linux.h"

namespace console {

class AppendBuffer {
 public:
  void Append(std::string_view bytes) {
    if (bytes.size() > data_.size() - used_) {
      AppendAfterFlush(bytes);
      return;
    }
    Put(bytes);
  }

  // True when every byte appended since the last flush reached standard
  // output. A write error loses the rest and is not reported further: the
  // console writer reports none.
  bool Flush() {
    WriteOut();
    const bool complete = !lost_;
    lost_ = false;
    return complete;
  }

 private:
  void WriteOut() {
    if (!runtime::WriteAll(STDOUT_FILENO, data_.data(), used_)) {
      lost_ = true;
    }
    used_ = 0;
  }

  // A piece that does not fit in what is left goes out after what is there;
  // one longer than the whole buffer (a long run of text) in buffer-sized
  // parts.
  [[gnu::noinline]] void AppendAfterFlush(std::string_view bytes) {
    WriteOut();
    while (bytes.size() > data_.size()) {
      Put(bytes.substr(0, data_.size()));
      WriteOut();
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

  std::array<char, 4096> data_{};
  std::size_t used_ = 0;
  bool lost_ = false;
};

}  // namespace console
