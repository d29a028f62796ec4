// Validating a 1 MB list in UTF-16 with its byte-order mark: one whose every character is one
// code page 932 lacks (refused at its first), against one it holds whole (the baseline, checked
// and split to the end).
#include <benchmark/benchmark.h>

#include <string>

#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"

namespace {

// Records of the UTF-16LE name given, one a line, to about a megabyte, after the mark.
std::string MarkedList(const std::string& nameUnit) {
    auto ascii = [](const std::string& text) {
        std::string units;
        for (const char c : text) {
            units += c;
            units += '\0';
        }
        return units;
    };
    std::string bytes = "\xFF\xFE";
    for (int i = 0; bytes.size() < (1u << 20); ++i) {
        std::string name;
        for (int k = 0; k < 8; ++k) {
            name += nameUnit;
        }
        bytes += ascii("13101,\"a\",\"") + name + ascii("\",\"P\",\"C\",\"T\",\"D\",\"" + std::to_string(1000000 + i) +
                                                       "\",\"100  \",\"O\",0,0,0\r\n");
    }
    return bytes;
}

void Validate(benchmark::State& state, const std::string& list) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(ListValidation::Validate(list));
        } catch (const EListUpdateError&) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

// 𠮷, a surrogate pair.
void BM_ValidateUtf16NothingFits(benchmark::State& state) {
    static const std::string list = MarkedList(std::string("\x42\xD8\xB7\xDF", 4));
    Validate(state, list);
}

// 吉, which code page 932 holds.
void BM_ValidateUtf16AllFits(benchmark::State& state) {
    static const std::string list = MarkedList(std::string("\x09\x54", 2));
    Validate(state, list);
}

BENCHMARK(BM_ValidateUtf16AllFits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateUtf16NothingFits)->Unit(benchmark::kMillisecond);

} // namespace
