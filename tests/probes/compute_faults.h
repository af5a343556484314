#pragma once
// The runs of compute-probe that end in a run-time error, for every suite
// that runs a compute probe, the Windows build's under wine included.

#include <array>
#include <ostream>

namespace probes {

struct ComputeFault {
  const char* name;
  const char* x;
  const char* y;
  unsigned number;
};

inline void PrintTo(const ComputeFault& c, std::ostream* os) {
  *os << "x = " << c.x << ", y = " << c.y;
}

inline constexpr std::array kComputeFaults = {
    // Both comparisons signal on a NaN.
    ComputeFault{"NanX", "nan", "1", 207},
    ComputeFault{"NanY", "1", "nan", 207},
    ComputeFault{"NegativeNanY", "1", "-nan", 207},
    // Infinities fail in the difference, the square root, the product or the sine.
    ComputeFault{"InfinityX", "inf", "1", 207},
    ComputeFault{"InfinityY", "1", "inf", 207},
    ComputeFault{"MinusInfinityX", "-inf", "1", 207},
    ComputeFault{"BothInfinite", "inf", "inf", 207},
    ComputeFault{"InfinityTimesZero", "inf", "0", 207},
    // The square root of a negative x in the first branch.
    ComputeFault{"NegativeXFirstBranch", "-1", "0", 207},
    // A negative Z is stored, then its logarithm fails.
    ComputeFault{"NegativeZFirstBranch", "0", "4", 207},
    ComputeFault{"NegativeZSecondBranch", "2", "1", 207},
    // A zero Z of either sign divides by zero in the logarithm.
    ComputeFault{"ZeroZ", "0", "0", 208},
    ComputeFault{"MinusZeroZ", "0", "-0", 208},
    ComputeFault{"ZUnderflowingToZero", "1e-200", "1e-200", 208},
    // The sum overflows only when it becomes the binary64 result.
    ComputeFault{"SumOverflows", "1e308", "1.5e308", 205},
    ComputeFault{"HexSumOverflows", "0x1p+1023", "0x1.fffffffffffffp+1023", 205},
};

}  // namespace probes
