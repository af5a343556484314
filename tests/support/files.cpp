/*
 * Reads whole files, waits for them to appear, and creates temporary files and directories under
 * the system's temporary directory. Creation failures throw std::runtime_error, while removal at
 * destruction ignores errors.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/wait.h"

namespace testing_support {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
  return WaitUntil([&path] { return std::filesystem::exists(path); }, deadline,
                   std::chrono::milliseconds(10));
}

int AnonymousFile(const std::string& bytes) {
  // mkstemp replaces the X's in place, so the string must be writable, and unlink below needs the
  // changed name.
  std::string name = (std::filesystem::temp_directory_path() / "calc-test-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp");
  unlink(name.c_str());
  // write may take fewer bytes than asked, so each round continues after those already written;
  // empty bytes skip the loop.
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + written, bytes.size() - written);
    if (wrote < 0) throw std::runtime_error("write to a temporary file");
    written += static_cast<std::size_t>(wrote);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
