/*
 * Converts one token, leaving a failure pending for the statement's closing I/O check.
 */
#include "runtime/IntegerScan.h"

#include <cstdint>
#include <string_view>

#include "runtime/Compiler.h"
#include "runtime/Errors.h"
#include "runtime/IntegerTokens.h"

namespace runtime {

RUNTIME_NOINLINE std::int32_t TokenValue(std::string_view token) {
  std::int32_t value = 0;
  if (!ParseInteger(token, value)) {
    // An error already pending stays in place of this one.
    SetIoError(io_code::kInvalidNumericInput);
    return 0;
  }
  return value;
}

}  // namespace runtime
