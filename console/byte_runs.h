#pragma once
// Lengths of runs of bytes of one kind, found eight bytes at a time: a
// transfer is mostly long runs of text between a few control bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/printable_ascii.h"

namespace console {
namespace byte_runs {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

// How many of the word's bytes come before the first one whose high bit is
// set in `marks`, in memory order: from the lowest byte up on a little-endian
// processor, from the highest down on a big-endian one.
constexpr std::size_t BytesBeforeFirstMark(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::big) {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
}

// The high bit of each byte of `word` that is at least `low` (at most 0x80).
// The sums of seven-bit values never carry into the next byte, and a byte
// with its own high bit set is at least `low` anyway.
constexpr std::uint64_t AtLeast(std::uint64_t word, unsigned low) {
  return (((word & ~kHighBits) + kEveryByte * (0x80 - low)) | word) & kHighBits;
}

// How many bytes at the front of `bytes` have the high bit set in
// `in_run(word)` for the word they stand in.
template <typename InRun>
std::size_t RunLength(std::string_view bytes, InRun in_run) {
  std::size_t length = 0;
  for (; bytes.size() - length >= kWordBytes; length += kWordBytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + length, kWordBytes);
    const std::uint64_t outside = ~in_run(word) & kHighBits;
    if (outside != 0) {
      return length + BytesBeforeFirstMark(outside);
    }
  }
  // The last few bytes one at a time, each as a word of its own.
  while (length < bytes.size() && (in_run(static_cast<unsigned char>(bytes[length])) & 0x80) != 0) {
    ++length;
  }
  return length;
}

}  // namespace byte_runs

// How many bytes at the front of `bytes` are at least `low` (unsigned, at
// most 0x80).
inline std::size_t LengthAtLeast(std::string_view bytes, unsigned char low) {
  return byte_runs::RunLength(bytes,
                              [low](std::uint64_t word) { return byte_runs::AtLeast(word, low); });
}

// How many bytes at the front of `bytes` are printable ASCII.
inline std::size_t PrintableAsciiLength(std::string_view bytes) {
  return byte_runs::RunLength(bytes, [](std::uint64_t word) {
    return byte_runs::AtLeast(word, kFirstPrintableAscii) & ~byte_runs::AtLeast(word, kAsciiDelete);
  });
}

}  // namespace console
