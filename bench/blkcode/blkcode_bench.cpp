// Throughput of the scramblers and the CRC over a 1 MB buffer.
#include "blkcode/blkcode32.h"

#include <benchmark/benchmark.h>
#include <vector>

static void BM_Scramble(benchmark::State &state)
{
    std::vector<unsigned char> buf(1 << 20, 'a');
    using Fn = int32_t (*)(unsigned char *, int32_t, const char *);
    // The benchmark's argument indexes this table: 0 is XOR, 1 substitution, 2 transposition.
    // Nothing checks the range, so a new Arg needs an entry here.
    const Fn fns[] = {EncryptXORBlock, EncryptSubstitutionBlock, EncryptTranspositionBlock};
    const Fn fn = fns[state.range(0)];
    for (auto _ : state) {
        // The buffer is not refilled between iterations: whatever one call writes into it is the
        // next call's input.
        fn(buf.data(), static_cast<int32_t>(buf.size()), "key");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_Scramble)->Arg(0)->Arg(1)->Arg(2);

static void BM_Crc(benchmark::State &state)
{
    std::vector<unsigned char> buf(1 << 20, 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCBlock(buf.data(), static_cast<int32_t>(buf.size())));
    // Both factors are widened to 64 bits because 2048 iterations of 1,048,576 bytes already make
    // 2^31.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_Crc);

BENCHMARK_MAIN();
