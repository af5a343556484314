/*
 * Waits for a file to appear, reads one whole, keeps a scratch directory for an object's lifetime,
 * and cuts UTF-8 text by character, not byte.
 */
#include "support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "calc-e2e-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Characters(const std::string& utf8, std::size_t first, std::size_t count) {
  auto is_lead = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; };
  std::size_t begin = 0;
  for (std::size_t seen = 0; begin < utf8.size(); ++begin) {
    if (is_lead(utf8[begin]) && seen++ == first) {
      break;
    }
  }
  std::size_t end = begin;
  for (std::size_t seen = 0; end < utf8.size(); ++end) {
    // Stops at the lead byte after the last wanted character, keeping that character's
    // continuation bytes: for "aяb", 1, 1 the cut is bytes 1 to 3.
    if (is_lead(utf8[end]) && seen++ == count) {
      break;
    }
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace e2e
