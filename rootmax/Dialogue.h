#pragma once

#include <cstdint>

#include "shared/UTypes.h"

namespace rootmax {

// Asks for the count, reads it modulo 65536 and sizes `a` to it.
void InputCount(TDar& a, std::uint16_t& count);

// Asks for the elements and reads one integer into each element of `a`.
void InputArray(TDar& a);

// Writes the result label and the line "maxRoot raises element".
void PrintResult(std::uint16_t maxRoot, std::uint8_t raises, std::uint16_t element);

// Runs the whole dialogue: the banner, the test passes and the final waits.
void RunDialogue();

}  // namespace rootmax
