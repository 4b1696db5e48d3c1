/*
 * Hands the arguments, the help text and the masking dialogue to the command runner, whose result
 * becomes the exit status.
 */
#include <array>
#include <string_view>

#include "pairmask/Dialogue.h"
#include "runtime/CommandLine.h"

namespace {

// Keep the 6 in step with the lines: a seventh would not compile, and a missing one would leave an
// empty last entry.
constexpr std::array<std::string_view, 6> kHelp = {
    "Usage: pairmask",
    "Sentence masking at the console: reads one sentence and masks with",
    "asterisks the earlier word of every pair of neighbouring words whose",
    "initials follow each other in CP866. Pipes and files carry CP866.",
    "It answers --help or --version given alone; any other arguments are",
    "ignored and the dialogue runs."};

}  // namespace

int main(int argc, char** argv) {
  return runtime::RunCommand(argc, argv, {.name = "pairmask", .help = kHelp},
                             pairmask::RunDialogue);
}
