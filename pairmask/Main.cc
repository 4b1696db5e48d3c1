#include "pairmask/Dialogue.h"
#include "runtime/Console.h"

int main() { return runtime::RunProgram(pairmask::RunDialogue); }
