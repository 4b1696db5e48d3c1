// DigitRoot and FindMaxRoot over the largest array that rootmax can be asked
// for, 65535 elements.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>

#include "rootmax/DigitRoots.h"
#include "shared/UTypes.h"

namespace {

using rootmax::DigitRoot;
using rootmax::FindMaxRoot;

constexpr std::size_t kLargestCount = 65535;

TDar MakeArray(std::int32_t low, std::int32_t high) {
  std::mt19937 random(65535);
  std::uniform_int_distribution<std::int32_t> value(low, high);
  TDar a(kLargestCount);
  for (std::int32_t& element : a) element = value(random);
  return a;
}

// Non-negative values need the digit sums; negative ones return at once.
TDar NonNegative() { return MakeArray(0, std::numeric_limits<std::int32_t>::max()); }
TDar FullRange() {
  return MakeArray(std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max());
}
// The largest root stays below 10 over negative values, so FindMaxRoot looks
// at every element; over the others it reaches 10 at once and stops there.
TDar Negative() { return MakeArray(-999999999, -100000000); }

template <typename Make>
void DigitRootEach(benchmark::State& state, Make make) {
  const TDar a = make();
  for (auto _ : state) {
    for (const std::int32_t element : a) benchmark::DoNotOptimize(DigitRoot(element));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}

template <typename Make>
void FindMaxRootOver65535(benchmark::State& state, Make make) {
  const TDar a = make();
  std::int32_t maxRoot = 0;
  std::uint8_t raises = 0;
  std::uint16_t element = 0;
  for (auto _ : state) {
    FindMaxRoot(a, maxRoot, raises, element);
    benchmark::DoNotOptimize(maxRoot);
    benchmark::DoNotOptimize(raises);
    benchmark::DoNotOptimize(element);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}

BENCHMARK_CAPTURE(DigitRootEach, non_negative, NonNegative)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DigitRootEach, full_range, FullRange)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindMaxRootOver65535, non_negative, NonNegative)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindMaxRootOver65535, full_range, FullRange)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindMaxRootOver65535, negative, Negative)->Unit(benchmark::kMicrosecond);

}  // namespace
