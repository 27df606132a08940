// Test programs have no start-up: the global stores take their storage here,
// before the first test, so that every test finds them made, as a run finds
// them after its start-up (which takes it there, where a want of memory can
// be said). An environment of the test runner, so that it runs after every
// store is itself made, whatever the order of the files' initialisation.
// Linked into every test program (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include "app/main_program.h"

namespace {

class StoresMade : public ::testing::Environment {
 public:
  void SetUp() override { kebo::make_global_stores(); }
};

::testing::Environment* const STORES_MADE = ::testing::AddGlobalTestEnvironment(new StoresMade);

}  // namespace
