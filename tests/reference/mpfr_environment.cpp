// Linked into every suite of this folder: MPFR works in the x87's exponent
// range, subnormals included, before any test runs.

#include <gtest/gtest.h>

#include "mpfr_reference.h"

namespace {

class MpfrEnvironment : public testing::Environment {
 public:
  void SetUp() override { reference::UseExtendedExponentRange(); }
};
const testing::Environment* const kMpfrEnvironment =
    testing::AddGlobalTestEnvironment(new MpfrEnvironment);

}  // namespace
