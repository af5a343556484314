// The writes that finish, against descriptors that take the bytes in parts.

#include "runtime/write_all_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "runtime/signals_linux.h"

namespace runtime {
namespace {

struct WriterCase {
  const char* name;
  std::function<bool(int fd, const std::string& bytes)> write_all;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class WriteAllTest : public testing::TestWithParam<WriterCase> {};

// A small non-blocking pipe and a reader that takes seven bytes at a time:
// the writer gets parts written, EAGAIN and waits in poll over and over. The
// reader must see every byte once and in order.
TEST_P(WriteAllTest, DeliversEveryByteOnceInOrderToAReaderThatTakesAFewAtATime) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int reader = pipe_ends[0];
  const int writer = pipe_ends[1];
  (void)fcntl(writer, F_SETPIPE_SZ, 4096);
  ASSERT_EQ(fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) | O_NONBLOCK), 0);

  std::string bytes(100'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  std::string received;
  std::thread reading([&] {
    char piece[7];
    for (ssize_t got = 0; (got = read(reader, piece, sizeof piece)) > 0;) {
      received.append(piece, static_cast<std::size_t>(got));
    }
  });
  const bool complete = GetParam().write_all(writer, bytes);
  close(writer);
  reading.join();
  close(reader);

  EXPECT_TRUE(complete);
  ASSERT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes) << "the bytes arrived changed or out of order";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriteAllTest,
    testing::Values(WriterCase{"WriteAll",
                               [](int fd, const std::string& bytes) {
                                 return WriteAll(fd, bytes.data(), bytes.size());
                               }},
                    WriterCase{"UnlessContinued",
                               [](int fd, const std::string& bytes) {
                                 return WriteAllUnlessContinued(fd, bytes.data(), bytes.size(),
                                                                TimesContinued()) ==
                                        WriteEnd::kComplete;
                               }}),
    [](const testing::TestParamInfo<WriterCase>& test) { return std::string(test.param.name); });

// A pipe whose reader is gone fails at once, whichever writer (SIGPIPE is
// ignored, as the program's signal table has it).
TEST_P(WriteAllTest, FailsOnAPipeWithoutAReader) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(GetParam().write_all(pipe_ends[1], "lost"));
  (void)signal(SIGPIPE, previous);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace runtime
