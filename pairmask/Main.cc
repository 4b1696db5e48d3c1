#include "pairmask/Dialogue.h"
#include "runtime/Console.h"
#include "runtime/Errors.h"

int main() {
  try {
    RunDialogue();
    runtime::CloseConsole();
    return 0;
  } catch (const runtime::Exception& error) {
    return runtime::ReportError(error);
  }
}
