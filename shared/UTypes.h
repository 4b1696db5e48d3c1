#pragma once

#include <cstdint>
#include <vector>

#include "shared/ByteString.h"

// A dynamic array of 32-bit integers, indexed from 0; growing it fills the new
// elements with 0.
using TDar = std::vector<std::int32_t>;
