/*
 * Drops any I/O error pending before a test and fails the test that leaves one.
 */
#include "tests/unit/PendingIoError.h"

#include <gtest/gtest.h>

#include "runtime/Errors.h"

namespace unit_support {

void NoPendingIoError::SetUp() { runtime::TakeIoError(); }

void NoPendingIoError::TearDown() {
  EXPECT_FALSE(runtime::TakeIoError()) << "the test left an I/O error pending";
}

}  // namespace unit_support
