#pragma once
// One screen update's bytes, collected and then written to standard output
// with a single write(2).

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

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

  // Write errors are ignored: the console writer reports none.
  void Flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t written = write(STDOUT_FILENO, data_.data() + done, used_ - done);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        break;
      }
      done += static_cast<std::size_t>(written);
    }
    used_ = 0;
  }

 private:
  // A piece that does not fit in what is left goes out after a flush; one
  // longer than the whole buffer (a long run of text) in buffer-sized parts.
  [[gnu::noinline]] void AppendAfterFlush(std::string_view bytes) {
    Flush();
    while (bytes.size() > data_.size()) {
      Put(bytes.substr(0, data_.size()));
      Flush();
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
};

}  // namespace console
