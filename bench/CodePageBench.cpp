// Converting a UTF-16 text that code page 932 cannot hold at all (every character becomes "?")
// against one it holds whole, of the same length: both must take time linear in the length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/CodePage.h"

namespace {

// The character repeated to the length asked, as UTF-16LE.
std::string Repeated(const std::string& unit, std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        text += unit;
    }
    return text;
}

void Convert(benchmark::State& state, const std::string& unit) {
    const std::string text = Repeated(unit, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CodePage::Utf16LeToAnsi(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// 𠮷 (a surrogate pair), which code page 932 lacks.
void BM_Utf16NothingFits(benchmark::State& state) {
    Convert(state, std::string("\x42\xD8\xB7\xDF", 4));
}

// 東, which code page 932 holds; the baseline.
void BM_Utf16AllFits(benchmark::State& state) {
    Convert(state, std::string("\x71\x67", 2));
}

BENCHMARK(BM_Utf16AllFits)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16NothingFits)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

} // namespace
