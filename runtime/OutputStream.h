#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/Platform.h"

namespace runtime {

// A buffered text output stream; failures are left as the pending I/O error,
// and after a refused write the stream writes nothing more.
class OutputStream {
 public:
  // A stream that writes to `sink` whenever its buffer fills.
  explicit OutputStream(ByteSink& sink);
  // Appends bytes as they are.
  void WriteText(std::string_view text);
  // Appends one byte.
  void WriteChar(char c);
  // Appends a signed integer in decimal.
  void WriteInteger(std::int32_t value);
  // Appends CR LF.
  void WriteLineEnd();
  // Ends a write statement: a console gets the buffer now, a file or pipe later.
  void EndStatement();
  // Hands whatever is buffered to the system.
  void Flush();

 private:
  void Refuse(IoError code);

  ByteSink& sink_;
  char buffer_[kBlockSize];
  std::size_t length_ = 0;
  bool isConsole_;
  bool refused_ = false;
};

}  // namespace runtime
