#include "rootmax/Dialogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recoding/Convertor.h"
#include "rootmax/DigitRoots.h"
#include "runtime/Console.h"
#include "shared/UTypes.h"

using runtime::BoundedText;
using runtime::ReadEach;
using runtime::ReadLn;
using runtime::Write;
using runtime::WriteLn;

namespace rootmax {
namespace {

// The texts are kept in Windows-1251 and recoded as they are written.
constexpr std::string_view kBannerBorder =
    "   #-------------------------------------------------------#";
// "   |               ЛАБОРАТОРНАЯ  N 8 (2)                   |"
constexpr std::string_view kBannerTitle =
    "   |               \xCB\xC0\xC1\xCE\xD0\xC0\xD2\xCE\xD0\xCD\xC0\xDF  N 8 (2)"
    "                   |";
// "Количество элементов = "
constexpr std::string_view kCountPrompt =
    "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xFD\xEB\xE5\xEC\xE5\xED\xF2\xEE\xE2 = ";
// "Введите элементы массива"
constexpr std::string_view kElementsPrompt =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xFD\xEB\xE5\xEC\xE5\xED\xF2\xFB \xEC\xE0\xF1\xF1\xE8\xE2\xE0";
// "Результат="
constexpr std::string_view kResultLabel = "\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2=";
// "Продолжить тестирование? Y/N"
constexpr std::string_view kContinuePrompt =
    "\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC \xF2\xE5\xF1\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5? "
    "Y/N";

// The program-wide state, alive from start to end; a namespace of its own
// keeps it apart from the parameters that carry the same values.
namespace state {
TDar numbers;
std::uint16_t count;
std::int32_t maxRoot;
std::uint8_t raises;
std::uint16_t element;
BoundedText<255> Answer;
}  // namespace state

}  // namespace

void InputCount(TDar& a, std::uint16_t& count) {
  Write(WinToDos(kCountPrompt));
  ReadLn(count);
  a.resize(count);
}

void InputArray(TDar& a) {
  WriteLn(WinToDos(kElementsPrompt));
  // A Read statement for each element.
  ReadEach(a);
}

void PrintResult(std::uint16_t maxRoot, std::uint8_t raises, std::uint16_t element) {
  WriteLn(WinToDos(kResultLabel));
  WriteLn(maxRoot, ' ', raises, ' ', element);
}

void RunDialogue() {
  WriteLn();
  WriteLn(WinToDos(kBannerBorder));
  WriteLn(WinToDos(kBannerTitle));
  WriteLn(WinToDos(kBannerBorder));
  state::Answer = {"Y"};
  while (state::Answer.text == "Y" || state::Answer.text == "y") {
    WriteLn();
    InputCount(state::numbers, state::count);
    InputArray(state::numbers);
    FindMaxRoot(state::numbers, state::maxRoot, state::raises, state::element);
    PrintResult(static_cast<std::uint16_t>(state::maxRoot), state::raises, state::element);
    WriteLn(WinToDos(kContinuePrompt));
    // The elements' line may hold more than was read: finish it, so that the
    // answer is the line typed after the prompt.
    ReadLn();
    ReadLn(state::Answer);
  }
  ReadLn();
  ReadLn();
}

}  // namespace rootmax
