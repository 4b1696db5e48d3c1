// MaskPairs on arbitrary bytes against the masking rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzBytes.h"
#include "pairmask/Masking.h"
#include "shared/UTypes.h"
#include "tests/support/ReferenceMask.h"
#include "tests/support/ShowBytes.h"

namespace {

using fuzzing::Check;
using testing_support::ShowBytes;

// Where the last word begins: masking never reaches it or what follows.
std::size_t LastWordStart(const std::string& typed) {
  std::size_t last = 0;
  for (std::size_t index = 1; index < typed.size(); ++index) {
    if (typed[index - 1] == ' ' && typed[index] != ' ') last = index;
  }
  return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  ByteString sentence = typed;
  pairmask::MaskPairs(sentence);

  Check(sentence.size() == typed.size(), "the length changed");
  const std::size_t lastWord = LastWordStart(typed);
  for (std::size_t index = 0; index < typed.size(); ++index) {
    if (sentence[index] == typed[index]) continue;
    Check(sentence[index] == '*', "a byte became something other than '*'");
    Check(index < lastWord, "the last word or what follows it changed");
    // The blank just before a word start separates the pair and is kept.
    Check(index + 1 >= typed.size() || typed[index] != ' ' || typed[index + 1] == ' ',
          "the blank before a word start was masked");
  }
  const std::string expected = testing_support::ReferenceMask(typed);
  if (sentence != expected) {
    std::fprintf(stderr, "typed:    %s\nmasked:   %s\nexpected: %s\n", ShowBytes(typed).c_str(),
                 ShowBytes(sentence).c_str(), ShowBytes(expected).c_str());
    fuzzing::Fail("MaskPairs differs from the reference");
  }
  return 0;
}
