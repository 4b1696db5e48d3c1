#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

// What a dialogue target tells the shared harness about its program.
struct DialogueProgram {
  // Runs the program's whole dialogue.
  void (*runDialogue)();
  // Whether the program reads integers, so that a typed token can fail it with 106.
  bool readsIntegers;
  // The complete output of a run that nothing refused, or nullptr when unknown.
  std::string (*expectedOutput)(std::string_view input);
};

// Runs `program` as its main would over an in-memory console set up from the
// fuzz input, and stops the process when an invariant of the run is broken.
void FuzzDialogue(const std::uint8_t* data, std::size_t size, const DialogueProgram& program);

// The first line of `input` as a line read delivers it: up to LF, without
// CRs, and cut at 0x1A.
std::string FirstLine(std::string_view input);

}  // namespace fuzzing
