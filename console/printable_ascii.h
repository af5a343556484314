#pragma once
// Printable ASCII, space (0x20) to tilde (0x7E): the bytes that go to a
// terminal as they are, in every character set the program writes in. The
// bytes below it and DEL (0x7F) are control bytes.

namespace console {

constexpr unsigned char kFirstPrintableAscii = 0x20;
constexpr unsigned char kAsciiDelete = 0x7F;

constexpr bool IsPrintableAscii(unsigned char byte) {
  return byte >= kFirstPrintableAscii && byte < kAsciiDelete;
}

}  // namespace console
