#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A text of any length, one byte per character, never recoded; it is a value,
// so changing one copy never changes another.
using ByteString = std::string;

// A dynamic array of 32-bit integers, indexed from 0; growing it fills the new
// elements with 0.
using TDar = std::vector<std::int32_t>;
