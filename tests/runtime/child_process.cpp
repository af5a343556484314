/*
 * Starts a child with fork and execv, gathers its output and turns its wait status into a result;
 * it also runs shell commands and splits text into lines. RunChild prepares the descriptors before
 * the fork, and the child puts them in place as its standard output and standard error. The parent
 * drains the pipes through ReadAll before it waits, because a child blocked on a full pipe would
 * never exit. A failed Check surfaces as std::runtime_error.
 */
#include "tests/runtime/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Reads both pipes until each is at its end (-1 means no pipe).
void ReadAll(int output_fd, int error_fd, std::string& output, std::string& error) {
  // poll skips entries with a negative descriptor, so a missing or finished pipe simply drops out.
  std::array<pollfd, 2> fds{{{output_fd, POLLIN, 0}, {error_fd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&output, &error};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // The ten seconds apply to each wait, not to the whole run: a child that keeps writing can go
    // on longer.
    Check(poll(fds.data(), fds.size(), 10000) > 0, "child output timed out");
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Looks for any event, not just POLLIN: a hang-up can come alone, and read then returns 0,
      // which ends that pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, ErrorTarget error_target) {
  int output_pipe[2];
  int error_pipe[2] = {-1, -1};
  Check(pipe(output_pipe) == 0, "pipe");
  if (error_target == ErrorTarget::kPipe || error_target == ErrorTarget::kClosedPipe) {
    Check(pipe(error_pipe) == 0, "pipe");
  }
  if (error_target == ErrorTarget::kClosedPipe) {
    close(error_pipe[0]);
    error_pipe[0] = -1;
  }
  char file_name[] = "/tmp/child-stderr-XXXXXX";
  int error_file = -1;
  if (error_target == ErrorTarget::kFile) {
    error_file = mkstemp(file_name);
    Check(error_file >= 0, "mkstemp");
    // The name goes at once; the open descriptors keep the file itself alive until they are
    // closed.
    unlink(file_name);
  }

  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    dup2(output_pipe[1], STDOUT_FILENO);
    switch (error_target) {
      case ErrorTarget::kPipe:
      case ErrorTarget::kClosedPipe:
        dup2(error_pipe[1], STDERR_FILENO);
        break;
      case ErrorTarget::kFile:
        dup2(error_file, STDERR_FILENO);
        break;
      case ErrorTarget::kClosed:
        close(STDERR_FILENO);
        break;
      case ErrorTarget::kFull: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, STDERR_FILENO);
        break;
      }
      case ErrorTarget::kSameAsOutput:
        dup2(output_pipe[1], STDERR_FILENO);
        break;
    }
    // Close every other descriptor so that the pipes see their end.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> args;
    args.reserve(argv.size() + 2);
    // A cross build's probes run under its emulator (qemu-user).
    const std::string emulator = PROBE_EMULATOR;
    if (!emulator.empty()) args.push_back(const_cast<char*>(emulator.c_str()));
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit leaves without flushing stdio buffers copied from the
    // parent.
    _exit(127);
  }

  // The parent's own write ends must go, or its reads would never reach the end of the pipe.
  close(output_pipe[1]);
  if (error_pipe[1] >= 0) close(error_pipe[1]);
  ChildResult result;
  ReadAll(output_pipe[0], error_target == ErrorTarget::kPipe ? error_pipe[0] : -1, result.output,
          result.error);
  int status = 0;
  Check(waitpid(pid, &status, 0) == pid, "waitpid");
  result.exited = WIFEXITED(status);
  result.exit_status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (error_file >= 0) {
    // The child's writes moved the file offset that both processes share, so reading back starts
    // with a rewind.
    lseek(error_file, 0, SEEK_SET);
    ReadAll(error_file, -1, result.error, result.error);
  }
  return result;
}

std::string CommandOutput(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  Check(pipe != nullptr, "popen");
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int wait_status = pclose(pipe);
  if (status != nullptr) *status = wait_status;
  return output;
}

// A final line end adds no empty line: with "\n", "a\nb\n" gives a and b, while "a\n\n" gives a
// and an empty line.
std::vector<std::string> SplitLines(const std::string& text, const std::string& line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(line_end, start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + line_end.size();
  }
  return lines;
}

}  // namespace testing_support
