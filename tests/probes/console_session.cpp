// console-session [OPTION...] PROGRAM [ARGUMENT...]
//   --attribute HEX        the text attribute
//   --code-page N          the output code page
//   --fill CHARACTER       every cell of the screen buffer filled with the
//                          character, and the cursor in the bottom row
//   --interrupt-at-switch  Ctrl+C, a few times, to every process of the
//                          console as soon as PROGRAM has switched the
//                          output code page away from what it was at start
//   --input-screen-buffer  PROGRAM's standard input is the console's screen
//                          buffer, CONOUT$ opened for reading and writing
//
// Prepares the console it runs in, runs PROGRAM in that same console, and
// reports on standard error what the console's output code page and the
// processed-input bit of its input mode were before and after:
//   "code page before N after M, processed input before A after B, status S"
// and CR LF; with --interrupt-at-switch it goes on with whether the Ctrl+C was
// sent (a line "Ctrl+C sent at the switch"), and with --input-screen-buffer
// with that handle's mode: "screen buffer mode before 0xA after 0xB".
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

DWORD Mode(HANDLE handle) {
  DWORD mode = 0;
  GetConsoleMode(handle, &mode);
  return mode;
}

DWORD ProcessedInput() { return Mode(GetStdHandle(STD_INPUT_HANDLE)) & ENABLE_PROCESSED_INPUT; }

// The session outlives the Ctrl+C it sends to the whole console.
BOOL WINAPI OutliveControlEvent(DWORD /*event*/) { return TRUE; }

// Watches the output code page from the program's start and, the moment it
// has changed (the program's first transfer has switched it), sends Ctrl+C
// several times over: the events reach the program in the middle of a
// transfer or around its switch back, each on a handler thread of its own.
// False when the program ended first.
bool InterruptAtSwitch(HANDLE process, UINT before) {
  constexpr int kEvents = 10;
  while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    if (GetConsoleOutputCP() != before) {
      for (int event = 0; event < kEvents; ++event) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
      return true;
    }
  }
  return false;
}

// Wine now and then never finishes ending a process that a control event
// ends: one thread stays blocked in the process's exit, after the program's
// handler and with its main thread gone, so nothing of the program runs any
// more. Such a program is ended here once it has had ample time.
constexpr DWORD kEndingTimeMilliseconds = 20000;

// The program's end; false when it had to be ended by the session.
bool AwaitEndOfInterrupted(HANDLE process) {
  if (WaitForSingleObject(process, kEndingTimeMilliseconds) != WAIT_TIMEOUT) return true;
  TerminateProcess(process, ERROR_TIMEOUT);
  WaitForSingleObject(process, INFINITE);
  return false;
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
  bool interrupt_at_switch = false;
  HANDLE screen_buffer = nullptr;
  int next = 1;
  for (; next < argc && argv[next][0] == '-'; ++next) {
    if (std::strcmp(argv[next], "--interrupt-at-switch") == 0) {
      interrupt_at_switch = true;
      continue;
    }
    if (std::strcmp(argv[next], "--input-screen-buffer") == 0) {
      SECURITY_ATTRIBUTES inherited{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                    .lpSecurityDescriptor = nullptr,
                                    .bInheritHandle = TRUE};
      screen_buffer =
          CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, 0, nullptr);
      continue;
    }
    if (next + 1 >= argc) break;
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
    ++next;
  }
  if (next >= argc || screen_buffer == INVALID_HANDLE_VALUE) {
    Report(
        "usage: console-session [--attribute HEX] [--code-page N] [--fill CHARACTER] "
        "[--interrupt-at-switch] [--input-screen-buffer] PROGRAM [ARGUMENT...]\r\n");
    return 2;
  }

  const UINT before = GetConsoleOutputCP();
  const DWORD processed_before = ProcessedInput();
  const DWORD screen_buffer_before = Mode(screen_buffer);
  std::string command_line = CommandLine(argc, argv, next);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (screen_buffer != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = screen_buffer;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  if (interrupt_at_switch) SetConsoleCtrlHandler(OutliveControlEvent, TRUE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Report("console-session: the program could not be started\r\n");
    return 2;
  }
  const bool interrupted = interrupt_at_switch && InterruptAtSwitch(process.hProcess, before);
  const bool ended_itself = !interrupted || AwaitEndOfInterrupted(process.hProcess);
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
  if (interrupt_at_switch) {
    Report(interrupted ? "Ctrl+C sent at the switch\r\n" : "Ctrl+C not sent: no switch seen\r\n");
    if (!ended_itself) Report("the program did not end: ended by the session\r\n");
  }
  if (screen_buffer != nullptr) {
    std::snprintf(line, sizeof line, "screen buffer mode before 0x%lX after 0x%lX\r\n",
                  screen_buffer_before, Mode(screen_buffer));
    Report(line);
  }
  return static_cast<int>(status);
}
