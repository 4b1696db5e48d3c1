// The whole pairmask dialogue over an in-memory console, checked against the
// dialogue's full output: prompt, the masked first line and its line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/DialogueHarness.h"
#include "pairmask/Dialogue.h"
#include "tests/support/ReferenceMask.h"

namespace {

std::string ExpectedOutput(std::string_view input) {
  return "Vvedite predlogenie\r\n" + testing_support::ReferenceMask(fuzzing::FirstLine(input)) +
         "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr fuzzing::DialogueProgram kPairmask = {pairmask::RunDialogue, false,
                                                         ExpectedOutput};
  fuzzing::FuzzDialogue(data, size, kPairmask);
  return 0;
}
