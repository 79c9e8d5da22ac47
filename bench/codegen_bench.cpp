// Time of the code generation against the cost of merely copying its output, and how writing
// the preview page and the hot-words block scales with the size of their input.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/generateall.h"
#include "codegen/generation.h"
#include "codegen/hotwords.h"
#include "codegen/settings.h"

namespace {

using pelmora::Settings;
using pelmora::EditingSession;
using pelmora::bench::generateAll;

std::size_t outputBytes(const EditingSession& generated) {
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
    const Settings settings = pelmora::defaultSettings();
    EditingSession generated;
    for (auto _ : state) {
        generateAll(generated, settings);
        benchmark::DoNotOptimize(generated);
        benchmark::ClobberMemory();
    }
    reportOutputBytes(state, outputBytes(generated));
}
BENCHMARK(BM_GenerateAll);

// The floor: the same texts copied into fresh buffers of their own size.
void BM_CopyOutputBytes(benchmark::State& state) {
    EditingSession generated;
    generateAll(generated, pelmora::defaultSettings());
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

// The page written again and again into one kept buffer, as the window writes each preview.
void BM_PreviewPage_CustomCode(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Settings settings = pelmora::defaultSettings();
    settings.mmozidingyi = customCodeOfSize(size);
    const pelmora::Preview preview = pelmora::generatePreview(settings);
    std::string page;
    for (auto _ : state) {
        pelmora::writePreviewPage(preview, page);
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["time_per_byte"] = secondsPer(state.range(0));
}
BENCHMARK(BM_PreviewPage_CustomCode)->RangeMultiplier(4)->Range(4 << 10, 1 << 20)->Complexity(benchmark::oN);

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

// The block written again and again into one kept buffer.
void BM_HotWordsBlock_Words(benchmark::State& state) {
    const Settings settings = pelmora::defaultSettings();
    const std::string words = hotWordsText(state.range(0));
    const pelmora::HotWordLinks links{.words = words, .colour = settings.edtrecise, .shopAddress = settings.edtdizhi};
    std::string block;
    for (auto _ : state) {
        pelmora::writeHotWordsBlock(links, block);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
    state.counters["time_per_word"] = secondsPer(state.range(0));
}
BENCHMARK(BM_HotWordsBlock_Words)->RangeMultiplier(10)->Range(100, 100'000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
