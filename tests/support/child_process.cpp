/*
 * Runs a program through fork and execv with its standard descriptors led to pipes, files or
 * nothing, and gathers what it wrote and how it ended. RunChild sets the descriptors up in the
 * parent, the child attaches them with ConnectInChild, and ReadAll drains the pipes before
 * waitpid, since a child that fills a pipe nobody reads would never exit. EndOf then splits the
 * wait status into fields. The remaining functions read /proc entries and the output of shell
 * commands.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/files.h"

namespace testing_support {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Reads both pipes until each is at its end (-1 means no pipe).
void ReadAll(int output_fd, int error_fd, std::string& output, std::string& error) {
  // poll skips an entry whose descriptor is negative and leaves its revents at 0, so -1 serves
  // both for a pipe not given and for one already finished.
  std::array<pollfd, 2> fds{{{output_fd, POLLIN, 0}, {error_fd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&output, &error};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // The 10 seconds bound each wait for data, not the whole run: a child that keeps writing
    // starts the limit afresh. A failed poll (-1) throws like a timeout (0).
    Check(poll(fds.data(), fds.size(), 10000) > 0, "child output timed out");
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, not just POLLIN: a hang-up with no data left reports POLLHUP
      // alone, and the read that returns 0 is what ends that pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // The descriptors passed in are closed here, at the end or on a read error, so the caller
        // must not close them again.
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
}

}  // namespace

ProcessEnd EndOf(int wait_status) {
  ProcessEnd end;
  end.exited = WIFEXITED(wait_status);
  // An exit with 3 gives exited true, exit_status 3, signal 0; a death by SIGKILL gives false, -1,
  // 9.
  end.exit_status = end.exited ? WEXITSTATUS(wait_status) : -1;
  end.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  return end;
}

void ConnectInChild(int fd, int source) {
  if (source < 0) {
    close(fd);
  } else {
    dup2(source, fd);
  }
}

ChildResult RunChild(const std::vector<std::string>& argv, ErrorTarget error_target,
                     const std::optional<std::string>& input) {
  int output_pipe[2];
  int error_pipe[2] = {-1, -1};
  Check(pipe(output_pipe) == 0, "pipe");
  if (error_target == ErrorTarget::kPipe || error_target == ErrorTarget::kClosedPipe) {
    Check(pipe(error_pipe) == 0, "pipe");
  }
  if (error_target == ErrorTarget::kClosedPipe) {
    // Closed before the fork, so neither process holds a read end and the child's first write to
    // fd 2 already finds no reader.
    close(error_pipe[0]);
    error_pipe[0] = -1;
  }
  const int input_file = input ? AnonymousFile(*input) : -1;
  const int error_file = error_target == ErrorTarget::kFile ? AnonymousFile() : -1;
  const int full = error_target == ErrorTarget::kFull ? open("/dev/full", O_WRONLY) : -1;
  int error_source = -1;  // kClosed
  switch (error_target) {
    case ErrorTarget::kPipe:
    case ErrorTarget::kClosedPipe:
      error_source = error_pipe[1];
      break;
    case ErrorTarget::kFile:
      error_source = error_file;
      break;
    case ErrorTarget::kFull:
      error_source = full;
      break;
    case ErrorTarget::kSameAsOutput:
      error_source = output_pipe[1];
      break;
    case ErrorTarget::kClosed:
      break;
  }

  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    if (input_file >= 0) ConnectInChild(STDIN_FILENO, input_file);
    ConnectInChild(STDOUT_FILENO, output_pipe[1]);
    ConnectInChild(STDERR_FILENO, error_source);
    // Close every other descriptor so that the pipes see their end.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // execv needs the null pointer to find the end of the list. It takes args[0] as a path without
    // searching PATH, so argv must hold at least the program's path.
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unflushed, and the caller sees exit status 127.
    _exit(127);
  }

  // While the parent held a write end, ReadAll would never see the end of the pipe.
  close(output_pipe[1]);
  if (error_pipe[1] >= 0) close(error_pipe[1]);
  if (input_file >= 0) close(input_file);
  if (full >= 0) close(full);
  ChildResult result;
  // With kSameAsOutput the error text arrives in result.output, and result.error stays empty.
  ReadAll(output_pipe[0], error_target == ErrorTarget::kPipe ? error_pipe[0] : -1, result.output,
          result.error);
  int status = 0;
  Check(waitpid(pid, &status, 0) == pid, "waitpid");
  static_cast<ProcessEnd&>(result) = EndOf(status);
  if (error_file >= 0) {
    // The child's fd 2 shares this descriptor's file offset, which its writes moved to their end;
    // without the rewind nothing would be read.
    lseek(error_file, 0, SEEK_SET);
    ReadAll(error_file, -1, result.error, result.error);
  }
  return result;
}

std::string ReadProcessFile(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  // A read error discards what was gathered so far, so a partial text is never returned.
  return got < 0 ? "" : text;
}

// The state is the field after the command, which is in parentheses and may
// hold blanks and parentheses of its own.
char ProcessState(pid_t pid) {
  const std::string stat = ReadProcessFile(pid, "stat");
  // The last ") " is taken because the command may contain one too: in "42 (a) b) S 1" it is at
  // index 8, and index 10 holds the state S.
  const std::size_t command_end = stat.rfind(") ");
  return command_end == std::string::npos || command_end + 2 >= stat.size() ? '?'
                                                                            : stat[command_end + 2];
}

std::string CommandOutput(const std::string& command, int* status) {
  FILE* pipe = popen(command.c_str(), "r");
  Check(pipe != nullptr, "popen");
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose yields a raw wait status, not an exit code; EndOf can decode it.
  const int wait_status = pclose(pipe);
  if (status != nullptr) *status = wait_status;
  return output;
}

}  // namespace testing_support
