// The whole rootmax dialogue over an in-memory console.
#include <cstddef>
#include <cstdint>

#include "fuzz/DialogueHarness.h"
#include "rootmax/Dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr fuzzing::DialogueProgram kRootmax = {rootmax::RunDialogue, true, nullptr};
  fuzzing::FuzzDialogue(data, size, kRootmax);
  return 0;
}
