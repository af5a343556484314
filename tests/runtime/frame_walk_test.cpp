// The call chain walk of the run-time error report on stacks built in an
// array: every stop rule, and no read outside the given bounds.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/run_time_error_report.h"

namespace {

using runtime::CallChain;
using runtime::StackBounds;

// A frame is two words: the saved frame pointer, then the return address.
// Frames name each other by word index; kNull stands for a null pointer.
constexpr int kNull = -1;

struct Frame {
  int at;    // word index of the frame
  int next;  // word index of the caller's frame, or kNull
  std::uintptr_t return_address;
};

struct WalkCase {
  std::string name;
  std::vector<Frame> frames;
  int start;            // word index of the recorded frame, or kNull
  int lowest, highest;  // the stack bounds, as word indices [lowest, highest)
  std::vector<std::uintptr_t> expected;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class FakeStack {
 public:
  explicit FakeStack(const std::vector<Frame>& frames) {
    // Whatever the walk must not reach holds a recognisable address.
    words_.fill(0xBAD0BAD);
    for (const Frame& frame : frames) {
      words_.at(static_cast<std::size_t>(frame.at)) = Address(frame.next);
      words_.at(static_cast<std::size_t>(frame.at) + 1) = frame.return_address;
    }
  }

  std::uintptr_t Address(int index) const {
    if (index == kNull) return 0;
    return reinterpret_cast<std::uintptr_t>(words_.data()) +
           static_cast<std::uintptr_t>(index) * sizeof(std::uintptr_t);
  }

 private:
  std::array<std::uintptr_t, 48> words_{};
};

std::vector<Frame> ChainOf(int frames) {
  std::vector<Frame> chain;
  for (int i = 0; i < frames; ++i) {
    const int at = 2 * i;
    const int next = i + 1 < frames ? at + 2 : kNull;
    chain.push_back({at, next, 0x401000u + 0x10u * static_cast<unsigned>(i + 1)});
  }
  return chain;
}

// clang-format off
std::vector<WalkCase> Cases() {
  return {
      {"EndsAtNullSavedFramePointer",
       {{2, 6, 0x401100}, {6, 10, 0x401200}, {10, kNull, 0x401300}}, 2, 0, 32,
       {0x401100, 0x401200, 0x401300}},
      {"EndsAtNullReturnAddress",
       {{2, 6, 0x401100}, {6, 10, 0}, {10, kNull, 0x401300}}, 2, 0, 32,
       {0x401100}},
      {"EndsAtNextFrameBelowCurrent",
       {{6, 2, 0x401100}, {2, 10, 0x401200}}, 6, 0, 32,
       {0x401100}},
      {"EndsAtNextFrameEqualToCurrent",
       {{6, 6, 0x401100}}, 6, 0, 32,
       {0x401100}},
      {"EndsAtNextFrameAboveTheStack",
       {{2, 6, 0x401100}, {6, 36, 0x401200}, {36, kNull, 0x401300}}, 2, 0, 32,
       {0x401100, 0x401200}},
      {"WalksAFrameInTheTopTwoWords",
       {{2, 30, 0x401100}, {30, kNull, 0x401200}}, 2, 0, 32,
       {0x401100, 0x401200}},
      {"EndsAtFrameWhoseReturnAddressIsPastTheTop",
       {{2, 31, 0x401100}, {31, kNull, 0x401200}}, 2, 0, 32,
       {0x401100}},
      {"RecordedFrameBelowTheStack",
       {{2, 10, 0x401100}, {10, kNull, 0x401200}}, 2, 4, 32,
       {}},
      {"RecordedFrameNull",
       {{2, kNull, 0x401100}}, kNull, 0, 32,
       {}},
      {"EmptyStack",
       {{2, kNull, 0x401100}}, 2, 2, 2,
       {}},
      {"NineCallsOfTwelve",
       ChainOf(12), 0, 0, 48,
       {0x401010, 0x401020, 0x401030, 0x401040, 0x401050, 0x401060, 0x401070, 0x401080, 0x401090}},
  };
}
// clang-format on

class FrameWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FrameWalk, FindsTheReturnAddressesUpToTheStopRule) {
  const WalkCase& c = GetParam();
  const FakeStack stack(c.frames);
  const StackBounds bounds{.lowest = stack.Address(c.lowest), .highest = stack.Address(c.highest)};

  const CallChain chain = runtime::WalkCallChain(stack.Address(c.start), bounds);

  const std::vector<std::uintptr_t> found(
      chain.return_addresses.begin(),
      chain.return_addresses.begin() + static_cast<std::ptrdiff_t>(chain.count));
  EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(StopRules, FrameWalk, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WalkCase>& param_info) {
                           return param_info.param.name;
                         });

// The walk of a real report is bounded by the running thread's own stack.
TEST(ThreadStackBounds, HoldTheCurrentFrame) {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const StackBounds bounds = runtime::platform::ThreadStackBounds();
  EXPECT_LE(bounds.lowest, frame);
  EXPECT_LT(frame, bounds.highest);
}

}  // namespace
