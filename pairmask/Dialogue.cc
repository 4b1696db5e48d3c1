#include "pairmask/Dialogue.h"

#include <string_view>

#include "pairmask/Masking.h"
#include "runtime/Console.h"
#include "shared/UTypes.h"

using runtime::ReadLn;
using runtime::WriteLn;

namespace pairmask {
namespace {

// Plain ASCII, written as it is.
constexpr std::string_view kPrompt = "Vvedite predlogenie";

ByteString Sentence;

}  // namespace

void RunDialogue() {
  WriteLn(kPrompt);
  ReadLn(Sentence);
  MaskPairs(Sentence);
  WriteLn(Sentence);
  ReadLn();
}

}  // namespace pairmask
