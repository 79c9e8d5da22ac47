// Time of the code generation against the cost of merely copying its output, and how building
// the preview page and the hot-words block scales with the size of their input.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codegen/derived.h"
#include "codegen/hotwords.h"
#include "codegen/linelist.h"
#include "codegen/searchbox.h"
#include "codegen/settings.h"

namespace {

using pelmora::Settings;

// Everything one preview and one "提取代码" produce, in the order the window asks for it.
struct GeneratedTexts {
    pelmora::DerivedNumbers numbers;
    std::string shopAddress;
    std::string hotWordsBlock;
    std::string wrappedHotWordsBlock;
    std::string searchBoxCode;
    std::string previewPage;
    std::string combinedCode;

    std::vector<const std::string*> texts() const {
        return {&shopAddress,   &hotWordsBlock, &wrappedHotWordsBlock,
                &searchBoxCode, &previewPage,   &combinedCode};
    }
};

GeneratedTexts generateAll(Settings& s) {
    GeneratedTexts out{};
    out.numbers = pelmora::computeDerivedNumbers(s);
    out.shopAddress = pelmora::rewriteShopAddress(s.edtdizhi);
    s.edtdizhi = out.shopAddress;
    out.hotWordsBlock = pelmora::hotWordsBlock(s);
    out.wrappedHotWordsBlock = pelmora::wrappedHotWordsBlock(out.hotWordsBlock);
    out.searchBoxCode = pelmora::searchBoxCode(s, out.numbers, out.hotWordsBlock);
    out.previewPage = pelmora::normalizeLines(pelmora::previewPage(s, out.numbers, out.wrappedHotWordsBlock));
    out.combinedCode = pelmora::combinedCode(s, out.numbers, out.searchBoxCode);
    return out;
}

std::size_t outputBytes(const GeneratedTexts& generated) {
    std::size_t total = 0;
    for (const std::string* text : generated.texts()) total += text->size();
    return total;
}

void reportOutputBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

// Seconds per unit of input, from the time of one iteration.
benchmark::Counter secondsPer(std::int64_t units) {
    return benchmark::Counter(static_cast<double>(units),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GenerateAll(benchmark::State& state) {
    Settings settings = pelmora::defaultSettings();
    std::size_t bytes = 0;
    for (auto _ : state) {
        GeneratedTexts generated = generateAll(settings);
        benchmark::DoNotOptimize(generated);
        bytes = outputBytes(generated);
    }
    reportOutputBytes(state, bytes);
}
BENCHMARK(BM_GenerateAll);

// The floor: the same texts copied into fresh buffers of their own size.
void BM_CopyOutputBytes(benchmark::State& state) {
    Settings settings = pelmora::defaultSettings();
    const GeneratedTexts generated = generateAll(settings);
    const std::vector<const std::string*> sources = generated.texts();
    for (auto _ : state) {
        for (const std::string* source : sources) {
            std::string copy(*source);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    }
    reportOutputBytes(state, outputBytes(generated));
}
BENCHMARK(BM_CopyOutputBytes);

// Banner lines like the default custom code's, cut to exactly the given size.
std::string customCodeOfSize(std::size_t size) {
    const std::string line =
        "<img src=\"https://img.alicdn.com/imgextra/i1/2206503128341/O1CN01pelmoraBanner_!!2206503128341.jpg\""
        " alt=\" 01.jpg\" />\r\n";
    std::string code;
    code.reserve(size + line.size());
    while (code.size() < size) code += line;
    code.resize(size);
    return code;
}

void BM_PreviewPage_CustomCode(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Settings settings = pelmora::defaultSettings();
    settings.mmozidingyi = customCodeOfSize(size);
    const pelmora::DerivedNumbers numbers = pelmora::computeDerivedNumbers(settings);
    const std::string wrapped = pelmora::wrappedHotWordsBlock(pelmora::hotWordsBlock(settings));
    for (auto _ : state) {
        std::string page = pelmora::normalizeLines(pelmora::previewPage(settings, numbers, wrapped));
        benchmark::DoNotOptimize(page.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["time_per_byte"] = secondsPer(state.range(0));
}
BENCHMARK(BM_PreviewPage_CustomCode)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

// Distinct words of varied length, joined by "|".
std::string hotWordsText(std::int64_t count) {
    std::string text;
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0) text += '|';
        text += "word";
        text += std::to_string(i * 7919 % 100003);
    }
    return text;
}

void BM_HotWordsBlock_Words(benchmark::State& state) {
    Settings settings = pelmora::defaultSettings();
    settings.edtreci = hotWordsText(state.range(0));
    for (auto _ : state) {
        std::string block = pelmora::hotWordsBlock(settings);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["time_per_word"] = secondsPer(state.range(0));
}
BENCHMARK(BM_HotWordsBlock_Words)->RangeMultiplier(10)->Range(10, 100'000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
