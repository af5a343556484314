#pragma once
// What calc-report may send a terminal besides text.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace testing_support {

// CSI sequences that move the cursor or erase (never the scrollback), CR, LF
// and BS; no other escape and no other control byte.
inline void ExpectOnlyCursorAndEraseControls(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "an escape that is not a CSI at " << i;
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
        ++end;
      }
      ASSERT_LT(end, bytes.size());
      const std::string sequence = bytes.substr(i, end + 1 - i);
      EXPECT_NE(std::string("HJKX").find(bytes[end]), std::string::npos)
          << "sequence " << sequence.substr(1) << " is neither a move nor an erase";
      EXPECT_NE(sequence, "\x1B[3J") << "the scrollback must stay";
      i = end;
    } else if (byte < 0x20 || byte == 0x7F) {
      EXPECT_TRUE(byte == '\r' || byte == '\n' || byte == '\b')
          << "raw control byte " << static_cast<int>(byte) << " at " << i;
    }
  }
}

}  // namespace testing_support
