// The call chain walk of the run-time error report on stacks built in an
// array, in each processor's frame layout (any host walks them all): every
// stop rule, and no read outside the given bounds.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/frame_layout.h"
#include "runtime/run_time_error_report.h"

namespace {

using runtime::CallChain;
using runtime::FrameLayout;
using runtime::StackBounds;

// Frames name each other by word index; kNull stands for a null pointer. In
// a frame record layout a frame's index is that of its record's first word
// (the link, then the return address); in a back chain layout, that of the
// link, with the return address stored in the caller's frame.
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

struct NamedLayout {
  const char* name;
  FrameLayout layout;
};

void PrintTo(const NamedLayout& named, std::ostream* os) { *os << named.name; }

// Both shapes of the processors' layouts.
const std::vector<NamedLayout> kFrameRecordLayouts = {
    {"X86AndArm64", runtime::kFrameRecordAtFramePointer},
    {"Arm", runtime::kArmFrameRecord},
    {"RiscV", runtime::kRiscVFrameRecord}};
const std::vector<NamedLayout> kBackChainLayouts = {{"Power", runtime::kPowerBackChain},
                                                    {"Z", runtime::kZBackChain}};

class FakeStack {
 public:
  FakeStack(const std::vector<Frame>& frames, const FrameLayout& layout) : layout_(layout) {
    // Whatever the walk must not reach holds a recognisable address.
    words_.fill(0xBAD0BAD);
    for (const Frame& frame : frames) {
      const int link = frame.at;
      Word(link) = Address(frame.next);
      if (!layout.return_address_in_caller_frame) {
        Word(link + 1) = frame.return_address;
      } else if (frame.next != kNull) {
        Word(frame.next + static_cast<int>(layout.return_address_at)) = frame.return_address;
      }
    }
  }

  // The address the walk knows frame `index` by.
  std::uintptr_t Address(int index) const {
    if (index == kNull) return 0;
    return WordAddress(index) -
           static_cast<std::uintptr_t>(layout_.caller_frame_at) * sizeof(std::uintptr_t);
  }

  std::uintptr_t WordAddress(int index) const {
    return reinterpret_cast<std::uintptr_t>(words_.data()) +
           static_cast<std::uintptr_t>(index) * sizeof(std::uintptr_t);
  }

 private:
  std::uintptr_t& Word(int index) { return words_.at(static_cast<std::size_t>(index)); }

  FrameLayout layout_;
  std::array<std::uintptr_t, 256> words_{};
};

std::vector<Frame> ChainOf(int frames, int stride) {
  std::vector<Frame> chain;
  for (int i = 0; i < frames; ++i) {
    const int at = stride * i;
    const int next = i + 1 < frames ? at + stride : kNull;
    chain.push_back({at, next, 0x401000u + 0x10u * static_cast<unsigned>(i + 1)});
  }
  return chain;
}

// clang-format off
std::vector<WalkCase> FrameRecordCases() {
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
       ChainOf(12, 2), 0, 0, 48,
       {0x401010, 0x401020, 0x401030, 0x401040, 0x401050, 0x401060, 0x401070, 0x401080, 0x401090}},
  };
}

// A back chain frame spans the return address slot of its callee: frames lie
// 16 words apart here. The outermost frame's own return address is not
// reachable, and neither is one that a bad next frame would hold.
std::vector<WalkCase> BackChainCases() {
  return {
      {"EndsAtNullBackChain",
       {{16, 32, 0x401100}, {32, 48, 0x401200}, {48, kNull, 0x401300}}, 16, 0, 128,
       {0x401100, 0x401200}},
      {"EndsAtNullReturnAddress",
       {{16, 32, 0x401100}, {32, 48, 0}, {48, 64, 0x401300}, {64, kNull, 0}}, 16, 0, 128,
       {0x401100}},
      {"EndsAtNextFrameBelowCurrent",
       {{48, 16, 0x401100}, {16, 32, 0x401200}, {32, kNull, 0}}, 48, 0, 128,
       {}},
      {"EndsAtNextFrameEqualToCurrent",
       {{32, 32, 0x401100}}, 32, 0, 128,
       {}},
      {"EndsAtReturnAddressAboveTheStack",
       {{16, 32, 0x401100}, {32, 112, 0x401200}, {112, kNull, 0}}, 16, 0, 113,
       {0x401100}},
      {"RecordedFrameBelowTheStack",
       {{16, 32, 0x401100}, {32, kNull, 0}}, 16, 20, 128,
       {}},
      {"RecordedFrameNull",
       {{16, 32, 0x401100}}, kNull, 0, 128,
       {}},
      {"NineCallsOfTwelve",
       ChainOf(12, 16), 0, 0, 256,
       {0x401010, 0x401020, 0x401030, 0x401040, 0x401050, 0x401060, 0x401070, 0x401080, 0x401090}},
  };
}
// clang-format on

using LayoutAndCase = std::tuple<NamedLayout, WalkCase>;

class FrameWalk : public testing::TestWithParam<LayoutAndCase> {};

TEST_P(FrameWalk, FindsTheReturnAddressesUpToTheStopRule) {
  const auto& [named, c] = GetParam();
  const FakeStack stack(c.frames, named.layout);
  const StackBounds bounds{.lowest = stack.WordAddress(c.lowest),
                           .highest = stack.WordAddress(c.highest)};

  const CallChain chain = runtime::WalkCallChain(stack.Address(c.start), bounds, named.layout);

  const std::vector<std::uintptr_t> found(
      chain.return_addresses.begin(),
      chain.return_addresses.begin() + static_cast<std::ptrdiff_t>(chain.count));
  EXPECT_EQ(found, c.expected);
}

std::string CaseName(const testing::TestParamInfo<LayoutAndCase>& param_info) {
  return std::string(std::get<0>(param_info.param).name) + "_" + std::get<1>(param_info.param).name;
}

INSTANTIATE_TEST_SUITE_P(FrameRecordStopRules, FrameWalk,
                         testing::Combine(testing::ValuesIn(kFrameRecordLayouts),
                                          testing::ValuesIn(FrameRecordCases())),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(BackChainStopRules, FrameWalk,
                         testing::Combine(testing::ValuesIn(kBackChainLayouts),
                                          testing::ValuesIn(BackChainCases())),
                         CaseName);

// The walk of a real report is bounded by the running thread's own stack.
TEST(ThreadStackBounds, HoldTheCurrentFrame) {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const StackBounds bounds = runtime::platform::ThreadStackBounds();
  EXPECT_LE(bounds.lowest, frame);
  EXPECT_LT(frame, bounds.highest);
}

}  // namespace
