#pragma once

#include <string>

#include "runtime/Platform.h"

namespace testing_support {

// The message line that the report of `error` must carry, full stop
// included, written out from the message table rather than taken from the
// runtime, so that a wrong entry there shows.
std::string ExpectedMessage(runtime::IoError error);

}  // namespace testing_support
