/*
 * Builds copies of a text that request their capacity up front.
 */
#include "tests/support/LineTexts.h"

#include <cstddef>
#include <string>

#include "shared/ByteString.h"

namespace testing_support {

ByteString RoomyByteString(const std::string& text, std::size_t room) {
  ByteString roomy(text);
  roomy.reserve(room);
  return roomy;
}

std::string RoomyString(const std::string& text, std::size_t room) {
  std::string roomy = text;
  // `room` is the total capacity, not the spare bytes beyond the text.
  roomy.reserve(room);
  return roomy;
}

}  // namespace testing_support
