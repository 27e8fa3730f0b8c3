// Encoding the largest file one part holds.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sevenplus_code.h"

namespace {

// Fills a buffer of kMaxFileSize bytes from a generator with a fixed seed, so that runs encode the
// same data, and times EncodeSevenPlus alone; the throughput counts input bytes, not encoded
// lines.
void BM_EncodeLargestFile(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<unsigned char> bytes(quail7pl::kMaxFileSize);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  for (auto _ : state) {
    auto lines = quail7pl::EncodeSevenPlus(bytes, "BIG.BIN", 0x586F6DBD);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_EncodeLargestFile);

}  // namespace
