#include "console/byte_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace console {
namespace {

std::size_t ReferenceLengthAtLeast(std::string_view bytes, unsigned char low) {
  std::size_t length = 0;
  while (length < bytes.size() && static_cast<unsigned char>(bytes[length]) >= low) ++length;
  return length;
}

std::size_t ReferencePrintableAsciiLength(std::string_view bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && static_cast<unsigned char>(bytes[length]) >= 0x20 &&
         static_cast<unsigned char>(bytes[length]) <= 0x7E) {
    ++length;
  }
  return length;
}

// Every byte value at every position of runs up to three words long, from
// every alignment, in a run of bytes that all belong to it ('a', or 0xC4
// above the cursor controls) or with one after the stop as well.
TEST(ByteRunsTest, EveryByteAtEveryPositionEndsTheRunExactlyWhereItShould) {
  for (const char filler : {'a', '\xC4'}) {
    const std::string buffer(32, filler);
    for (std::size_t offset = 0; offset < 8; ++offset) {
      for (std::size_t size = 0; size <= 24; ++size) {
        for (std::size_t position = 0; position < size; ++position) {
          for (int value = 0; value < 256; ++value) {
            std::string bytes = buffer;
            bytes[offset + position] = static_cast<char>(value);
            if (position + 3 < size) bytes[offset + position + 3] = '\n';
            const std::string_view run(bytes.data() + offset, size);
            for (const int low : {0x01, 0x0E, 0x20, 0x80}) {
              ASSERT_EQ(LengthAtLeast(run, static_cast<unsigned char>(low)),
                        ReferenceLengthAtLeast(run, static_cast<unsigned char>(low)))
                  << "low " << low << ", value " << value << " at " << position << " of " << size
                  << ", offset " << offset;
            }
            ASSERT_EQ(PrintableAsciiLength(run), ReferencePrintableAsciiLength(run))
                << "value " << value << " at " << position << " of " << size << ", offset "
                << offset;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace console
