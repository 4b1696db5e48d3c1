#include "recoding/Convertor.h"

#include <string_view>

#include "shared/UTypes.h"

ByteString WinToDos(std::string_view source) {
  ByteString result(source);
  for (char& c : result) {
    const auto b = static_cast<unsigned char>(c);
    // А..п follow each other in both code pages; р..я stand 0x10 lower in CP866.
    // Ё and ё, and every other byte, stay as they are.
    if (b >= 0xC0 && b <= 0xEF) {
      c = static_cast<char>(b - 0x40);
    } else if (b >= 0xF0) {
      c = static_cast<char>(b - 0x10);
    }
  }
  return result;
}
