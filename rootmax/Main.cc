#include "rootmax/Dialogue.h"
#include "runtime/Console.h"

int main() { return runtime::RunProgram(rootmax::RunDialogue); }
