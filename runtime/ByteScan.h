#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Sixteen bytes at a time: the byte scans of the streams and of the masking
// scan. SSE2 is the x86-64 baseline and NEON that of AArch64, so neither
// needs a run-time check; any other target, or a build configured with
// PORTABLE_SIMD_FALLBACK, gets plain loops that give the same results. This
// is the only file that includes the compiler's vector headers.
#if defined(__SSE2__) && !defined(PORTABLE_SIMD_FALLBACK)
#include <emmintrin.h>
#define BYTE_SCAN_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(PORTABLE_SIMD_FALLBACK)
#include <arm_neon.h>
#define BYTE_SCAN_NEON 1
#endif

namespace byte_scan {

// The number of bytes that one vector holds.
inline constexpr std::size_t kWidth = 16;

#if defined(BYTE_SCAN_SSE2)

// The name of the compiled path, for test logs.
inline constexpr const char* kPath = "SSE2";

// Sixteen bytes; a comparison gives a lane of 0xFF where it holds, 0 elsewhere.
struct Bytes16 {
  __m128i v;
};

// The sixteen bytes at `bytes`, which need no alignment.
inline Bytes16 Load(const void* bytes) {
  return {_mm_loadu_si128(static_cast<const __m128i*>(bytes))};
}

// Every lane `byte`.
inline Bytes16 Splat(std::uint8_t byte) { return {_mm_set1_epi8(static_cast<char>(byte))}; }

// Lane by lane, a == b.
inline Bytes16 Equal(Bytes16 a, Bytes16 b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }

// Lane by lane, a <= b as bytes 0 to 255.
inline Bytes16 AtMost(Bytes16 a, Bytes16 b) {
  return {_mm_cmpeq_epi8(_mm_min_epu8(a.v, b.v), a.v)};
}

// Lane by lane, the lesser of a and b as bytes 0 to 255.
inline Bytes16 Min(Bytes16 a, Bytes16 b) { return {_mm_min_epu8(a.v, b.v)}; }

// Lane by lane, a | b.
inline Bytes16 Or(Bytes16 a, Bytes16 b) { return {_mm_or_si128(a.v, b.v)}; }

// Lane by lane, a & b.
inline Bytes16 And(Bytes16 a, Bytes16 b) { return {_mm_and_si128(a.v, b.v)}; }

// Lane by lane, a & ~b.
inline Bytes16 AndNot(Bytes16 a, Bytes16 b) { return {_mm_andnot_si128(b.v, a.v)}; }

// Lane by lane, a + b modulo 256.
inline Bytes16 Add(Bytes16 a, Bytes16 b) { return {_mm_add_epi8(a.v, b.v)}; }

// The high bit of each lane, lane k as bit k.
inline unsigned Bits(Bytes16 a) { return static_cast<unsigned>(_mm_movemask_epi8(a.v)); }

// Writes at `at` the eight bytes of `bytes`, the lowest first, each as a
// 16-bit value plus `offset`.
inline void StoreWidened(std::uint16_t* at, std::uint64_t bytes, std::uint16_t offset) {
  const __m128i wide =
      _mm_unpacklo_epi8(_mm_set_epi64x(0, static_cast<long long>(bytes)), _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                   _mm_add_epi16(wide, _mm_set1_epi16(static_cast<short>(offset))));
}

#elif defined(BYTE_SCAN_NEON)

// The name of the compiled path, for test logs.
inline constexpr const char* kPath = "NEON";

// Sixteen bytes; a comparison gives a lane of 0xFF where it holds, 0 elsewhere.
struct Bytes16 {
  uint8x16_t v;
};

// The sixteen bytes at `bytes`, which need no alignment.
inline Bytes16 Load(const void* bytes) {
  return {vld1q_u8(static_cast<const std::uint8_t*>(bytes))};
}

// Every lane `byte`.
inline Bytes16 Splat(std::uint8_t byte) { return {vdupq_n_u8(byte)}; }

// Lane by lane, a == b.
inline Bytes16 Equal(Bytes16 a, Bytes16 b) { return {vceqq_u8(a.v, b.v)}; }

// Lane by lane, a <= b as bytes 0 to 255.
inline Bytes16 AtMost(Bytes16 a, Bytes16 b) { return {vcleq_u8(a.v, b.v)}; }

// Lane by lane, the lesser of a and b as bytes 0 to 255.
inline Bytes16 Min(Bytes16 a, Bytes16 b) { return {vminq_u8(a.v, b.v)}; }

// Lane by lane, a | b.
inline Bytes16 Or(Bytes16 a, Bytes16 b) { return {vorrq_u8(a.v, b.v)}; }

// Lane by lane, a & b.
inline Bytes16 And(Bytes16 a, Bytes16 b) { return {vandq_u8(a.v, b.v)}; }

// Lane by lane, a & ~b.
inline Bytes16 AndNot(Bytes16 a, Bytes16 b) { return {vbicq_u8(a.v, b.v)}; }

// Lane by lane, a + b modulo 256.
inline Bytes16 Add(Bytes16 a, Bytes16 b) { return {vaddq_u8(a.v, b.v)}; }

// The high bit of each lane, lane k as bit k.
inline unsigned Bits(Bytes16 a) {
  // Each half adds up its lanes' own bit weights.
  constexpr std::uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t high = vshrq_n_u8(a.v, 7);
  const uint8x16_t weighted = vmulq_u8(high, vld1q_u8(kWeights));
  return vaddv_u8(vget_low_u8(weighted)) | static_cast<unsigned>(vaddv_u8(vget_high_u8(weighted)))
                                               << 8;
}

// Writes at `at` the eight bytes of `bytes`, the lowest first, each as a
// 16-bit value plus `offset`.
inline void StoreWidened(std::uint16_t* at, std::uint64_t bytes, std::uint16_t offset) {
  vst1q_u16(at, vaddq_u16(vmovl_u8(vcreate_u8(bytes)), vdupq_n_u16(offset)));
}

#else

// The name of the compiled path, for test logs.
inline constexpr const char* kPath = "portable";

// Sixteen bytes; a comparison gives a lane of 0xFF where it holds, 0 elsewhere.
struct Bytes16 {
  std::array<std::uint8_t, kWidth> v;
};

namespace detail {

// The lanes of a and b combined one by one with `op`.
template <typename Op>
Bytes16 EachLane(Bytes16 a, Bytes16 b, Op op) {
  Bytes16 result{};
  for (std::size_t k = 0; k < kWidth; ++k)
    result.v[k] = static_cast<std::uint8_t>(op(a.v[k], b.v[k]));
  return result;
}

// 0xFF for a condition that holds, 0 otherwise.
inline std::uint8_t Lane(bool holds) { return holds ? 0xFF : 0; }

}  // namespace detail

// The sixteen bytes at `bytes`, which need no alignment.
inline Bytes16 Load(const void* bytes) {
  Bytes16 result{};
  std::memcpy(result.v.data(), bytes, kWidth);
  return result;
}

// Every lane `byte`.
inline Bytes16 Splat(std::uint8_t byte) {
  Bytes16 result{};
  result.v.fill(byte);
  return result;
}

// Lane by lane, a == b.
inline Bytes16 Equal(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return detail::Lane(x == y); });
}

// Lane by lane, a <= b as bytes 0 to 255.
inline Bytes16 AtMost(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return detail::Lane(x <= y); });
}

// Lane by lane, the lesser of a and b as bytes 0 to 255.
inline Bytes16 Min(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return x < y ? x : y; });
}

// Lane by lane, a | b.
inline Bytes16 Or(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return x | y; });
}

// Lane by lane, a & b.
inline Bytes16 And(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return x & y; });
}

// Lane by lane, a & ~b.
inline Bytes16 AndNot(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return x & ~y; });
}

// Lane by lane, a + b modulo 256.
inline Bytes16 Add(Bytes16 a, Bytes16 b) {
  return detail::EachLane(a, b, [](unsigned x, unsigned y) { return x + y; });
}

// The high bit of each lane, lane k as bit k.
inline unsigned Bits(Bytes16 a) {
  unsigned bits = 0;
  for (std::size_t k = 0; k < kWidth; ++k) bits |= static_cast<unsigned>(a.v[k] >> 7) << k;
  return bits;
}

// Writes at `at` the eight bytes of `bytes`, the lowest first, each as a
// 16-bit value plus `offset`.
inline void StoreWidened(std::uint16_t* at, std::uint64_t bytes, std::uint16_t offset) {
  for (std::size_t k = 0; k < 8; ++k) {
    at[k] = static_cast<std::uint16_t>((bytes >> (8 * k) & 0xFF) + offset);
  }
}

#endif

// Bit k set for each byte k of the 64 at `strip` that equals `byte`.
inline std::uint64_t EqualBits64(const void* strip, std::uint8_t byte) {
  const auto* const bytes = static_cast<const unsigned char*>(strip);
  const Bytes16 wanted = Splat(byte);
  std::uint64_t bits = 0;
  for (unsigned k = 0; k < 4; ++k) {
    bits |= std::uint64_t{Bits(Equal(Load(bytes + kWidth * k), wanted))} << (kWidth * k);
  }
  return bits;
}

// Whether every one of the `Size` bytes at `bytes`, a whole number of
// vectors, is above `bound`: the least of them, lane by lane, is compared
// once.
template <std::size_t Size>
bool AllAbove(const void* bytes, std::uint8_t bound) {
  static_assert(Size != 0 && Size % kWidth == 0, "whole vectors");
  const auto* const at = static_cast<const unsigned char*>(bytes);
  Bytes16 least = Load(at);
  for (std::size_t k = kWidth; k < Size; k += kWidth) least = Min(least, Load(at + k));
  return Bits(AtMost(least, Splat(bound))) == 0;
}

// The last of the 16 bytes at `bytes`, from the second on, that is not a
// decimal digit: 1 to 15, 1 where all after it are digits; so at most 14
// digits follow it. The highest bit's place is written as 31 ^ countl_zero,
// which GCC compiles to one bit scan, where 31 - countl_zero is three more
// instructions.
inline std::size_t LastNonDigit(const void* bytes) {
  const Bytes16 values = Add(Load(bytes), Splat(static_cast<std::uint8_t>(0x100 - '0')));
  const unsigned others = ~Bits(AtMost(values, Splat(9))) & 0xFFFFu;
  return static_cast<std::size_t>(31 ^ std::countl_zero(others | 3u));
}

// The first byte in [begin, end) where `match`, which maps sixteen bytes to a
// mask of sixteen bits (lane k as bit k), sets a bit; `end` if there is none.
// It reads nothing outside [readable, end), where `readable` is at most
// `begin`: the last few bytes are taken with the 16 before `end` when there
// are that many, and otherwise through a zeroed copy.
template <typename Match>
const char* FindFirst(const char* readable, const char* begin, const char* end, Match match) {
  const char* at = begin;
  for (; static_cast<std::size_t>(end - at) >= kWidth; at += kWidth) {
    const unsigned bits = match(Load(at)) & 0xFFFFu;
    if (bits != 0) return at + std::countr_zero(bits);
  }
  const auto rest = static_cast<std::size_t>(end - at);
  if (rest == 0) return end;
  unsigned bits = 0;
  if (static_cast<std::size_t>(end - readable) >= kWidth) {
    bits = (match(Load(end - kWidth)) & 0xFFFFu) >> (kWidth - rest);
  } else {
    unsigned char tail[kWidth] = {};
    std::memcpy(tail, at, rest);
    bits = match(Load(tail)) & ((1u << rest) - 1);
  }
  return bits != 0 ? at + std::countr_zero(bits) : end;
}

// The eight bytes at `bytes` as one word, the first in the lowest byte.
inline std::uint64_t LoadEight(const void* bytes) {
  const auto* const at = static_cast<const unsigned char*>(bytes);
  std::uint64_t word = 0;
  for (unsigned k = 0; k < 8; ++k) word |= std::uint64_t{at[k]} << (8 * k);
  return word;
}

// Whether all eight bytes of `word` are decimal digits: each byte's high
// nibble is 3, and stays 3 when 6 is added. A carry between bytes comes only
// from a byte that fails already.
inline bool AreEightDigits(std::uint64_t word) {
  constexpr std::uint64_t kEveryByte = 0x0101010101010101U;
  constexpr std::uint64_t kHighNibbles = kEveryByte * 0xF0;
  return ((word & kHighNibbles) | ((word + kEveryByte * 6) & kHighNibbles) >> 4) ==
         kEveryByte * 0x33;
}

// The value of eight decimal digits, the first in the lowest byte: pairs of
// digits, then pairs of pairs, then the two halves, a multiplication each.
inline std::uint64_t EightDigitsValue(std::uint64_t word) {
  std::uint64_t digits = word - 0x0101010101010101U * '0';
  digits = digits * 10 + (digits >> 8);
  constexpr std::uint64_t kLowOfEachHalf = 0x000000FF000000FFU;
  constexpr std::uint64_t kHundreds = 100 + (std::uint64_t{1000000} << 32);
  constexpr std::uint64_t kUnits = 1 + (std::uint64_t{10000} << 32);
  return ((digits & kLowOfEachHalf) * kHundreds + (digits >> 16 & kLowOfEachHalf) * kUnits) >> 32;
}

#if defined(BYTE_SCAN_SSE2)
// Sixteen lanes of 0 and then sixteen of 0xFF; those from `count` on keep
// the last `count` bytes.
alignas(16) inline constexpr std::uint8_t kKeepLast[2 * kWidth] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#else
// The two halves of the 16 bytes at `bytes`, the bytes before the last
// `count` made "0", which adds nothing.
inline void DigitHalves(const void* bytes, std::size_t count, std::uint64_t& high,
                        std::uint64_t& low) {
  constexpr std::uint64_t kZeros = 0x0101010101010101U * '0';
  high = LoadEight(bytes);
  low = LoadEight(static_cast<const unsigned char*>(bytes) + 8);
  const std::size_t before = kWidth - count;
  if (before >= 8) {
    const std::uint64_t keep = ~std::uint64_t{0} << (8 * (before - 8));
    low = (low & keep) | (kZeros & ~keep);
    high = kZeros;
  } else {
    const std::uint64_t keep = ~std::uint64_t{0} << (8 * before);
    high = (high & keep) | (kZeros & ~keep);
  }
}
#endif

// The value of the last `count` (1 to 16) of the 16 bytes at `bytes`, which
// are decimal digits, the most significant first; the bytes before them may
// be anything. SSE2 multiplies and adds neighbouring lanes, 1 to 2, 2 to 4
// and 4 to 8 digits; elsewhere (NEON too) each half of eight is converted as
// one 64-bit word.
inline std::uint64_t DigitsValue(const void* bytes, std::size_t count) {
#if defined(BYTE_SCAN_SSE2)
  const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepLast + count));
  const __m128i digits =
      _mm_sub_epi8(_mm_loadu_si128(static_cast<const __m128i*>(bytes)), _mm_set1_epi8('0'));
  const __m128i kept = _mm_and_si128(digits, keep);
  const __m128i zero = _mm_setzero_si128();
  const __m128i tens = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(kept, zero), tens),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(kept, zero), tens));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
  const __m128i octets = _mm_madd_epi16(_mm_packs_epi32(quads, quads),
                                        _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
  const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(octets));
  const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(octets, 4)));
  return std::uint64_t{high} * 100000000 + low;
#else
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  DigitHalves(bytes, count, high, low);
  return EightDigitsValue(high) * 100000000 + EightDigitsValue(low);
#endif
}

}  // namespace byte_scan
