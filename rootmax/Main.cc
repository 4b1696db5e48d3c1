/*
 * Starts the digit-sum console dialogue through the shared command runner, whose result becomes
 * the exit status.
 */
#include <array>
#include <string_view>

#include "rootmax/Dialogue.h"
#include "runtime/CommandLine.h"

namespace {

// The size must follow the number of lines: one too many fails to compile, one too few leaves an
// empty last entry.
constexpr std::array<std::string_view, 7> kHelp = {
    "Usage: rootmax",
    "A digit-sum test at the console: asks for a count and that many integers,",
    "reduces each by repeated digit sums to 10 or less and prints the largest",
    "reduced value, how often the running maximum rose and the first element",
    "that reached it; answer Y to test again. Pipes and files carry CP866.",
    "It answers --help or --version given alone; any other arguments are",
    "ignored and the dialogue runs."};

}  // namespace

int main(int argc, char** argv) {
  // The dialogue is passed uncalled, so RunCommand decides whether it runs.
  return runtime::RunCommand(argc, argv, {.name = "rootmax", .help = kHelp}, rootmax::RunDialogue);
}
