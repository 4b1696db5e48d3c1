// MaskPairs over a 64 MiB sentence: one pass over the bytes, whether few
// pairs qualify or every one does, as the program calls it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "pairmask/Masking.h"
#include "shared/UTypes.h"

namespace {

using pairmask::MaskPairs;

constexpr std::size_t kSentenceSize = std::size_t{64} << 20;

// Words of 1 to 8 letters, Latin and CP866 Cyrillic of both cases, separated
// by one blank or now and then two; few neighbouring initials qualify.
ByteString MakeMixedWords() {
  std::mt19937 random(866);
  std::uniform_int_distribution<int> letter(0, 25 + 64);
  std::uniform_int_distribution<int> length(1, 8);
  std::uniform_int_distribution<int> gap(0, 9);
  const auto letterByte = [&] {
    const int k = letter(random);
    if (k < 26) return static_cast<char>('a' + k);
    if (k < 26 + 48) return static_cast<char>(0x80 + (k - 26));  // А..п
    return static_cast<char>(0xE0 + (k - 26 - 48));              // р..я
  };
  ByteString sentence;
  sentence.reserve(kSentenceSize + 16);
  while (sentence.size() < kSentenceSize) {
    for (int n = length(random); n > 0; --n) sentence += letterByte();
    sentence += gap(random) == 0 ? "  " : " ";
  }
  sentence.resize(kSentenceSize);
  return sentence;
}

// "a b c ... z" over and over: every pair but z a qualifies.
ByteString MakeAscendingWords() {
  ByteString sentence;
  sentence.reserve(kSentenceSize);
  for (std::size_t i = 0; sentence.size() < kSentenceSize; ++i) {
    sentence += static_cast<char>('a' + i % 26);
    sentence += ' ';
  }
  sentence.resize(kSentenceSize);
  return sentence;
}

// The sentence that bench/programs gives pairmask: short words, a quarter
// of whose pairs qualify.
ByteString MakeProgramWords() {
  constexpr std::string_view kWords = "a bc def ghij kl m nop qr stuv w xy zab cd e fgh ij ";
  ByteString sentence;
  sentence.reserve(kSentenceSize + kWords.size());
  while (sentence.size() < kSentenceSize) sentence += kWords;
  sentence.resize(kSentenceSize);
  return sentence;
}

template <typename Make>
void MaskPairsOver64MiB(benchmark::State& state, Make make) {
  const ByteString original = make();
  ByteString sentence;
  for (auto _ : state) {
    // Masking works in place, so each pass starts again from the original.
    state.PauseTiming();
    sentence = original;
    state.ResumeTiming();
    MaskPairs(sentence);
    benchmark::DoNotOptimize(sentence.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSentenceSize));
}

BENCHMARK_CAPTURE(MaskPairsOver64MiB, mixed, MakeMixedWords)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MaskPairsOver64MiB, ascending, MakeAscendingWords)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MaskPairsOver64MiB, program, MakeProgramWords)->Unit(benchmark::kMillisecond);

}  // namespace
