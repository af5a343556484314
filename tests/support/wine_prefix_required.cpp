// Linked into every suite that runs Windows programs under wine: they run in
// the wine prefix that CTest boots for them; without one, wine would create
// and boot the user's own.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class WinePrefixRequired : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr) << "run the wine suites through ctest";
  }
};

[[maybe_unused]] testing::Environment* const wine_prefix_required =
    testing::AddGlobalTestEnvironment(new WinePrefixRequired);

}  // namespace
