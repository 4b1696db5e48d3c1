// The built-in conversions, one character at a time: decoded from the input
// set into its code point, then encoded into the output set. What glibc's
// iconv answers decides every edge: the shortest form of UTF-8 alone, no
// surrogate, nothing past U+10FFFF, and a character cut short only where
// every byte that came could still be part of it.
#include "runtime/BuiltInCharsets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "runtime/Recoding.h"

namespace runtime {
namespace {

enum class Charset { kUtf8, kUtf32Le, kCp866 };

// The code points of CP866's bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<std::uint16_t, 128> kCp866Upper = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t point) { return point >= 0xD800 && point <= 0xDFFF; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One character read: its code point and length, or why there is none.
struct Decoded {
  ConvertStop stop = ConvertStop::kDone;
  char32_t point = 0;
  std::size_t length = 0;
};

Decoded DecodeUtf8(const unsigned char* in, std::size_t left) {
  const unsigned char lead = in[0];
  if (lead < 0x80) return {ConvertStop::kDone, lead, 1};
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else if ((lead & 0xFC) == 0xF8) {
    // The leads of the longer forms of old start characters that never
    // are, past U+10FFFF, yet may be cut short.
    length = 5;
  } else if ((lead & 0xFE) == 0xFC) {
    length = 6;
  } else {
    return {ConvertStop::kNoCharacter};
  }
  const std::size_t present = std::min(length, left);
  for (std::size_t at = 1; at < present; ++at) {
    if (!IsContinuation(in[at])) return {ConvertStop::kNoCharacter};
  }
  if (present < length) return {ConvertStop::kCutShort};
  char32_t point = lead & (0x7Fu >> length);
  for (std::size_t at = 1; at < length; ++at) point = (point << 6) | (in[at] & 0x3F);
  // The shortest form alone: a point that fewer bytes would hold is none.
  const bool overlong = length > 2 && (point >> (5 * length - 4)) == 0;
  if (overlong || IsSurrogate(point) || point > kLastCodePoint) {
    return {ConvertStop::kNoCharacter};
  }
  return {ConvertStop::kDone, point, length};
}

Decoded DecodeUtf32Le(const unsigned char* in, std::size_t left) {
  if (left < 4) return {ConvertStop::kCutShort};
  const char32_t point = static_cast<char32_t>(in[0]) | static_cast<char32_t>(in[1]) << 8 |
                         static_cast<char32_t>(in[2]) << 16 | static_cast<char32_t>(in[3]) << 24;
  if (IsSurrogate(point) || point > kLastCodePoint) return {ConvertStop::kNoCharacter};
  return {ConvertStop::kDone, point, 4};
}

Decoded DecodeCp866(const unsigned char* in) {
  const unsigned char byte = in[0];
  return {ConvertStop::kDone, byte < 0x80 ? char32_t{byte} : char32_t{kCp866Upper[byte - 0x80]}, 1};
}

// What writing one character did: its length, or why it was not written.
struct Encoded {
  ConvertStop stop = ConvertStop::kDone;
  std::size_t length = 0;
};

Encoded EncodeUtf8(char32_t point, unsigned char* out, std::size_t room) {
  const std::size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
  if (length > room) return {ConvertStop::kNoRoom};
  if (length == 1) {
    out[0] = static_cast<unsigned char>(point);
    return {ConvertStop::kDone, 1};
  }
  constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t at = length - 1; at > 0; --at) {
    out[at] = static_cast<unsigned char>(0x80 | (point & 0x3F));
    point >>= 6;
  }
  out[0] = static_cast<unsigned char>(kLeads[length] | point);
  return {ConvertStop::kDone, length};
}

Encoded EncodeUtf32Le(char32_t point, unsigned char* out, std::size_t room) {
  if (room < 4) return {ConvertStop::kNoRoom};
  for (std::size_t at = 0; at < 4; ++at) out[at] = static_cast<unsigned char>(point >> (8 * at));
  return {ConvertStop::kDone, 4};
}

Encoded EncodeCp866(char32_t point, unsigned char* out, std::size_t room) {
  // The language tags are dropped, as iconv drops them in any byte set.
  if (point >= 0xE0000 && point <= 0xE007F) return {ConvertStop::kDone, 0};
  std::size_t byte = point;
  if (point >= 0x80) {
    const auto* const found = std::find(kCp866Upper.begin(), kCp866Upper.end(), point);
    if (found == kCp866Upper.end()) return {ConvertStop::kNoCharacter};
    byte = 0x80 + static_cast<std::size_t>(found - kCp866Upper.begin());
  }
  if (room < 1) return {ConvertStop::kNoRoom};
  out[0] = static_cast<unsigned char>(byte);
  return {ConvertStop::kDone, 1};
}

class BuiltInConverter final : public CharsetConverter {
 public:
  BuiltInConverter(Charset to, Charset from) : to_(to), from_(from) {}

  ConvertStop Convert(const char*& in, std::size_t& inLeft, char*& out,
                      std::size_t& outLeft) override {
    while (inLeft > 0) {
      const auto* const bytes = reinterpret_cast<const unsigned char*>(in);
      const Decoded decoded = Decode(bytes, inLeft);
      if (decoded.stop != ConvertStop::kDone) return decoded.stop;
      const Encoded encoded = Encode(decoded.point, reinterpret_cast<unsigned char*>(out), outLeft);
      if (encoded.stop != ConvertStop::kDone) return encoded.stop;
      in += decoded.length;
      inLeft -= decoded.length;
      out += encoded.length;
      outLeft -= encoded.length;
    }
    return ConvertStop::kDone;
  }

  // Each character stands alone: there is no state to forget.
  void Reset() override {}

 private:
  Decoded Decode(const unsigned char* in, std::size_t left) const {
    switch (from_) {
      case Charset::kUtf8:
        return DecodeUtf8(in, left);
      case Charset::kUtf32Le:
        return DecodeUtf32Le(in, left);
      case Charset::kCp866:
        break;
    }
    return DecodeCp866(in);
  }

  Encoded Encode(char32_t point, unsigned char* out, std::size_t room) const {
    switch (to_) {
      case Charset::kUtf8:
        return EncodeUtf8(point, out, room);
      case Charset::kUtf32Le:
        return EncodeUtf32Le(point, out, room);
      case Charset::kCp866:
        break;
    }
    return EncodeCp866(point, out, room);
  }

  Charset to_;
  Charset from_;
};

// The set that `name` names, as iconv spells the three; false for any other.
bool FindCharset(const char* name, Charset& charset) {
  constexpr struct {
    const char* name;
    Charset charset;
  } kNames[] = {
      {"UTF-8", Charset::kUtf8}, {"UTF-32LE", Charset::kUtf32Le}, {"IBM866", Charset::kCp866}};
  const auto* const found =
      std::find_if(std::begin(kNames), std::end(kNames),
                   [&](const auto& entry) { return std::strcmp(entry.name, name) == 0; });
  if (found == std::end(kNames)) return false;
  charset = found->charset;
  return true;
}

}  // namespace

std::unique_ptr<CharsetConverter> OpenBuiltInConverter(const char* to, const char* from) {
  Charset toSet{};
  Charset fromSet{};
  if (to == nullptr || from == nullptr || !FindCharset(to, toSet) || !FindCharset(from, fromSet)) {
    return nullptr;
  }
  return std::unique_ptr<CharsetConverter>(new (std::nothrow) BuiltInConverter(toSet, fromSet));
}

}  // namespace runtime
