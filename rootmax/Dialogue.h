#pragma once

#include <cstdint>

#include "shared/UTypes.h"

// Asks for the count, reads it modulo 65536 and sizes `a` to it.
void InputCount(TDar& a, std::uint16_t& count);

// Asks for the elements and reads one integer into each element of `a`.
void InputArray(TDar& a);

// Writes the result label and the line "root rises first".
void PrintResult(std::uint16_t root, std::uint8_t rises, std::uint16_t first);

// Runs the whole dialogue: the banner, the test passes and the final waits.
void RunDialogue();
