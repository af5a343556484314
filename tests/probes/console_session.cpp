// console-session [--attribute HEX] [--code-page N] [--fill CHARACTER] PROGRAM [ARGUMENT...]
//
// Prepares the console it runs in (the text attribute, the output code page,
// every cell of the screen buffer filled with a character and the cursor in
// the bottom row), runs PROGRAM in that same console, and reports on standard
// error what the console's output code page and the processed-input bit of
// its input mode were before and after:
//   "code page before N after M, processed input before A after B, status S"
// and CR LF.
// Its own exit status is PROGRAM's.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Report(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

// Earlier output that the program must clear: every cell, and the cursor
// away from the top-left corner.
void FillScreenBuffer(HANDLE output, char character) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  DWORD written = 0;
  FillConsoleOutputCharacterA(output, character,
                              static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
                              COORD{0, 0}, &written);
  SetConsoleCursorPosition(output, COORD{0, static_cast<SHORT>(info.dwSize.Y - 1)});
}

DWORD ProcessedInput() {
  DWORD mode = 0;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
  return mode & ENABLE_PROCESSED_INPUT;
}

// Command-line quoting good enough for paths and plain words.
std::string CommandLine(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += argv[i];
    line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  int next = 1;
  for (; next + 1 < argc && argv[next][0] == '-'; next += 2) {
    const unsigned long value = std::strtoul(argv[next + 1], nullptr, 0);
    if (std::strcmp(argv[next], "--attribute") == 0) {
      SetConsoleTextAttribute(output, static_cast<WORD>(value));
    } else if (std::strcmp(argv[next], "--code-page") == 0) {
      SetConsoleOutputCP(static_cast<UINT>(value));
    } else if (std::strcmp(argv[next], "--fill") == 0) {
      FillScreenBuffer(output, argv[next + 1][0]);
    } else {
      break;
    }
  }
  if (next >= argc) {
    Report(
        "usage: console-session [--attribute HEX] [--code-page N] [--fill CHARACTER] PROGRAM "
        "[ARGUMENT...]\r\n");
    return 2;
  }

  const UINT before = GetConsoleOutputCP();
  const DWORD processed_before = ProcessedInput();
  std::string command_line = CommandLine(argc, argv, next);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Report("console-session: the program could not be started\r\n");
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  const UINT after = GetConsoleOutputCP();
  const DWORD processed_after = ProcessedInput();

  char line[128];
  std::snprintf(
      line, sizeof line,
      "code page before %u after %u, processed input before %lu after %lu, status %lu\r\n", before,
      after, processed_before, processed_after, status);
  Report(line);
  return static_cast<int>(status);
}
