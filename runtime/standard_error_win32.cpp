// Standard error on Win32: WriteFile to whatever the handle leads to, a
// console, a file or a pipe.

#include <windows.h>

#include "runtime/platform.h"

namespace runtime::platform {

void WriteStandardError(const char* bytes, std::size_t length) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(error, bytes, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
      return;
    }
    bytes += written;
    length -= written;
  }
}

}  // namespace runtime::platform
