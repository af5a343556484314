#pragma once
// GNU MPFR as a reference that shares no code with the formula: the true
// values of its elementary functions, and each step of ComputeU rounded as the
// x87 rounds it (64-bit significand, to nearest, the extended exponent range
// with its subnormals), then to binary64 where the formula stores.

#include <mpfr.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace reference {

// One MPFR number; copies keep their precision.
class Number {
 public:
  explicit Number(mpfr_prec_t precision = 64);
  Number(const Number& other);
  Number& operator=(const Number& other);
  ~Number();

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// Sets MPFR's exponent range to the x87 extended format's, subnormals
// included; every test of this folder runs with it.
void UseExtendedExponentRange();

enum class Function { kSine, kCosine, kLogarithm, kExponential };
const char* NameOf(Function function);

// (value - f(argument)) in units of the last place of f(argument)'s 64-bit
// significand (a subnormal's unit below the normal range).
double UlpError(Function function, long double argument, long double value);

// ComputeU's steps for binary64 x and y as the formula orders them, each
// extended step correctly rounded. A step that the formula faults at gives
// its run-time error number instead.
struct Step {
  unsigned fault = 0;  // 0, or the run-time error the step ends with
  double stored = 0;   // the binary64 value stored
  Number extended;     // the extended value before it is stored
  Number tolerance;    // how far the formula's own extended value may lie from it
};

// Z, or the fault before it is stored.
Step ReferenceZ(double x, double y);

// Q from a stored Z, or the logarithm's fault.
Step ReferenceQ(double z);

// The result from the stored Q, or the final rounding's overflow.
Step ReferenceU(double x, double y, double q);

// What the reference expects of a pair: the fault number of the step that
// faults, or 0 for a normal end.
unsigned ExpectedFault(double x, double y);

// Pairs parted by what the reference expects of them: those that end
// normally, and of those that fault at most `fault_runs_per_kind` of each
// fault number, in their order.
struct PartedPairs {
  std::vector<std::pair<double, double>> normal;
  std::vector<std::pair<double, double>> faulting;
};
PartedPairs PartByExpectedFault(const std::vector<std::pair<double, double>>& pairs,
                                int fault_runs_per_kind);

// Whether `stored` is the step's binary64 value, or its neighbour where the
// extended value lies within the tolerance of the rounding boundary between
// them. `neighbour` tells which.
bool Matches(const Step& step, double stored, bool& neighbour);

// The first `count` 64-bit words of the bits of 2/pi after the point.
std::vector<std::uint64_t> TwoOverPiWords(int count);

}  // namespace reference
