#pragma once

#include <gtest/gtest.h>

namespace unit_support {

// A test that starts with no I/O error pending and fails if it leaves one:
// a refusal that a test did not take would otherwise leak into the next.
class NoPendingIoError : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace unit_support
