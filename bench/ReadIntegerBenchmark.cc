// The integer read over 65535 elements of a rootmax pass, one per CR LF
// line: ten-digit values from 10^9 up, whose conversion does real work,
// negative nine-digit ones, and nine-digit ones of either sign at random.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "tests/support/MemoryDevices.h"

namespace {

constexpr std::size_t kLargestCount = 65535;

std::string MakeElements(std::int64_t low, std::int64_t high) {
  std::mt19937 random(65535);
  std::uniform_int_distribution<std::int64_t> value(low, high);
  std::string text;
  for (std::size_t n = 0; n < kLargestCount; ++n) {
    text += std::to_string(value(random));
    text += "\r\n";
  }
  return text;
}

std::string Large() { return MakeElements(1000000000, 2147483647); }
std::string Negative() { return MakeElements(-999999999, -100000000); }
// Values of either sign; the few of fewer than nine digits change nothing.
std::string Mixed() { return MakeElements(-999999999, 999999999); }

template <typename Make>
void ReadIntegers(benchmark::State& state, Make make) {
  const std::string text = make();
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::MemorySource source(text);
    runtime::InputStream input(source);
    state.ResumeTiming();
    std::int64_t sum = 0;
    for (std::size_t n = 0; n < kLargestCount; ++n) sum += input.ReadInteger();
    benchmark::DoNotOptimize(sum);
  }
  if (runtime::TakeIoError() != 0) state.SkipWithError("a read left an I/O error");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLargestCount));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The same pass in one ReadIntegers call, as rootmax reads its elements.
template <typename Make>
void ReadIntegersAtOnce(benchmark::State& state, Make make) {
  const std::string text = make();
  std::vector<std::int32_t> values(kLargestCount);
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::MemorySource source(text);
    runtime::InputStream input(source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(input.ReadIntegers(values.data(), values.size()));
    benchmark::DoNotOptimize(values.data());
  }
  if (runtime::TakeIoError() != 0) state.SkipWithError("a read left an I/O error");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLargestCount));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(ReadIntegers, large, Large)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadIntegers, negative, Negative)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadIntegersAtOnce, large, Large)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadIntegersAtOnce, negative, Negative)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadIntegers, mixed, Mixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadIntegersAtOnce, mixed, Mixed)->Unit(benchmark::kMicrosecond);

}  // namespace
