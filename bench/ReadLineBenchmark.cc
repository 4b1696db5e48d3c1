// The unbounded line read must take time in proportion to the line's length,
// however long the line is: the sizes run from 1 KiB to 64 MiB and the fit
// is checked against O(N).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/Errors.h"
#include "runtime/InputStream.h"
#include "runtime/OutputStream.h"
#include "shared/UTypes.h"
#include "tests/support/MemoryDevices.h"

namespace {

constexpr std::int64_t kSmallestLine = std::int64_t{1} << 10;
constexpr std::int64_t kLargestLine = std::int64_t{64} << 20;

// A sentence of `size` bytes made of short words, ended by LF.
std::string MakeLine(std::size_t size) {
  constexpr std::string_view kWords = "abc bcd xyz \xAF \xE0\xAE\xA2 ";
  std::string line;
  line.reserve(size + 1);
  while (line.size() < size) line.append(kWords.substr(0, size - line.size()));
  line += '\n';
  return line;
}

void ReadLine(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string line = MakeLine(size);
  for (auto _ : state) {
    // Only the read is timed: filling the source copies the whole line.
    testing_support::MemorySource source(line);
    runtime::InputStream input(source);
    const auto start = std::chrono::steady_clock::now();
    // The sentence's own type, as pairmask reads it.
    ByteString text;
    input.ReadLine(text, std::numeric_limits<std::size_t>::max());
    benchmark::DoNotOptimize(text.data());
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    if (text.size() != size) state.SkipWithError("the line was not read whole");
  }
  if (runtime::TakeIoError() != 0) state.SkipWithError("the read left an I/O error");
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ReadLine)
    ->RangeMultiplier(4)
    ->Range(kSmallestLine, kLargestLine)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
