#pragma once

#include <string_view>

#include "shared/UTypes.h"

// A copy of the Windows-1251 text `source` with its Cyrillic letters in CP866.
ByteString WinToDos(std::string_view source);
