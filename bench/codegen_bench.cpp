// Time of the code generation against the cost of merely copying its output, how writing the
// preview page and the hot-words block scales with the size of their input, and reading code
// back into settings beside generating it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/generateall.h"
#include "codegen/codereader.h"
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

// ---------------------------------------------------------------------------------------------
// Reading code back: a combined code of 1 MiB, and a shop page of 5 MB holding one, beside
// generating the same combined code into kept buffers.

// The modern layout's settings, the custom code sized so that the combined code is `size` bytes.
Settings settingsForCombinedOfSize(std::size_t size) {
    Settings settings = pelmora::defaultSettings();
    settings.chkxiandai = "1";
    settings.mmozidingyi.clear();
    const pelmora::Preview preview = pelmora::generatePreview(settings);
    const std::size_t frame = pelmora::combinedCode(preview.settings, preview.searchBoxCode).size();
    settings.mmozidingyi = customCodeOfSize(size - frame);
    return settings;
}

std::string combinedOf(const Settings& settings) {
    const pelmora::Preview preview = pelmora::generatePreview(settings);
    return pelmora::combinedCode(preview.settings, preview.searchBoxCode);
}

// A shop page as a browser saves it: a head with styles and scripts, then modules of nested
// blocks, links, pictures and prices, the combined code in the middle, up to about `size` bytes.
std::string shopPageOfSize(std::size_t size, const std::string& code) {
    const std::string head =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>店铺首页</title>"
        "<link rel=\"stylesheet\" href=\"https://assets.example.com/shop.css\">"
        "<style>.item{float:left;width:220px}.price{color:#f40}</style>"
        "<script>window.shop = {id: 123, items: []}; if (a < b) { document.title = '<b>'; }</script></head><body>"
        "<div class=\"page\"><div class=\"header\"><a href=\"/\"><img src=\"logo.png\" alt=\"logo\"></a></div>";
    const std::string module =
        "<div class=\"module\"><div class=\"grid\"><ul class=\"items\">"
        "<li class=\"item\"><a href=\"https://item.example.com/item.htm?id=1001\" target=\"_blank\">"
        "<img src=\"https://img.example.com/1001.jpg\" width=\"220\" height=\"220\" alt=\"连衣裙\"></a>"
        "<p class=\"title\"><a href=\"https://item.example.com/item.htm?id=1001\">春季新款连衣裙 女</a></p>"
        "<p class=\"price\"><span>&yen;</span><strong>199.00</strong></p></li>"
        "<li class=\"item\"><a href=\"https://item.example.com/item.htm?id=1002\" target=\"_blank\">"
        "<img src=\"https://img.example.com/1002.jpg\" width=\"220\" height=\"220\" alt=\"T恤\"></a>"
        "<p class=\"title\"><a href=\"https://item.example.com/item.htm?id=1002\">纯棉T恤 短袖</a></p>"
        "<p class=\"price\"><span>&yen;</span><strong>59.00</strong></p></li>"
        "</ul></div></div>\n";
    const std::string tail = "<div class=\"footer\"><p>&copy; shop</p></div></div></body></html>\n";
    std::string page = head;
    while (page.size() < size / 2) page += module;
    page += "<div class=\"module custom\">" + code + "</div>\n";
    while (page.size() + tail.size() < size) page += module;
    return page + tail;
}

void reportBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["input_bytes"] = static_cast<double>(bytes);
}

void BM_ReadCode_CombinedMiB(benchmark::State& state) {
    const std::string code = combinedOf(settingsForCombinedOfSize(1 << 20));
    const Settings given = pelmora::defaultSettings();
    for (auto _ : state) {
        pelmora::ReadCode read = pelmora::readCode(code, given);
        benchmark::DoNotOptimize(read);
    }
    reportBytes(state, code.size());
}
BENCHMARK(BM_ReadCode_CombinedMiB)->Unit(benchmark::kMillisecond);

// The same combined code generated again and again into an editing session, as the window does.
void BM_GenerateCombined_MiB(benchmark::State& state) {
    const Settings settings = settingsForCombinedOfSize(1 << 20);
    EditingSession generated;
    std::size_t bytes = 0;
    for (auto _ : state) {
        generated.preview(settings);
        const std::string_view combined = *generated.combinedCodeToExport(settings);
        bytes = combined.size();
        benchmark::DoNotOptimize(combined.data());
        benchmark::ClobberMemory();
    }
    reportBytes(state, bytes);
}
BENCHMARK(BM_GenerateCombined_MiB)->Unit(benchmark::kMillisecond);

void BM_ReadCode_ShopPage5MB(benchmark::State& state) {
    Settings settings = pelmora::defaultSettings();
    settings.chkxiandai = "1";
    const std::string page = shopPageOfSize(5'000'000, combinedOf(settings));
    const Settings given = pelmora::defaultSettings();
    for (auto _ : state) {
        pelmora::ReadCode read = pelmora::readCode(page, given);
        benchmark::DoNotOptimize(read);
    }
    reportBytes(state, page.size());
}
BENCHMARK(BM_ReadCode_ShopPage5MB)->Unit(benchmark::kMillisecond);

// The combined code that page holds, generated.
void BM_GenerateCombined_ShopPageCode(benchmark::State& state) {
    Settings settings = pelmora::defaultSettings();
    settings.chkxiandai = "1";
    EditingSession generated;
    std::size_t bytes = 0;
    for (auto _ : state) {
        generated.preview(settings);
        const std::string_view combined = *generated.combinedCodeToExport(settings);
        bytes = combined.size();
        benchmark::DoNotOptimize(combined.data());
        benchmark::ClobberMemory();
    }
    reportBytes(state, bytes);
}
BENCHMARK(BM_GenerateCombined_ShopPageCode);

// The texts the reader refuses or reads at its bounds: the time before it says no, and the
// worst it takes for a text it reads (attributes, nesting and reopened formatting elements as
// dense as the bounds let them be, in 8 MiB).
std::string repeatedTo(std::size_t size, const std::string& piece) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() + piece.size() <= size) text += piece;
    return text;
}

void readOrRefuse(benchmark::State& state, const std::string& text) {
    const Settings given = pelmora::defaultSettings();
    std::string outcome = "read";
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(pelmora::readCode(text, given));
        } catch (const pelmora::CodeReadError& error) {
            outcome = error.english();
        }
    }
    reportBytes(state, text.size());
    state.SetLabel(outcome.substr(0, 40));
}

void BM_ReadCode_Refused_50MB(benchmark::State& state) { readOrRefuse(state, std::string(50'000'000, 'x')); }
BENCHMARK(BM_ReadCode_Refused_50MB)->Unit(benchmark::kMillisecond);

void BM_ReadCode_Refused_DeepNesting(benchmark::State& state) {
    readOrRefuse(state, repeatedTo(pelmora::kMostCodeBytes, "<b><div></b>"));
}
BENCHMARK(BM_ReadCode_Refused_DeepNesting)->Unit(benchmark::kMillisecond);

void BM_ReadCode_Bound_Attributes(benchmark::State& state) {
    std::string tag = "<br";
    for (std::size_t i = 0; i < pelmora::kMostTagAttributes; ++i) tag += " a" + std::to_string(i);
    readOrRefuse(state, repeatedTo(pelmora::kMostCodeBytes, tag + ">"));
}
BENCHMARK(BM_ReadCode_Bound_Attributes)->Unit(benchmark::kMillisecond);

void BM_ReadCode_Bound_Nesting(benchmark::State& state) {
    std::string nest;
    for (std::size_t i = 0; i < pelmora::kMostCodeNesting - 10; ++i) nest += "<div>";
    for (std::size_t i = 0; i < pelmora::kMostCodeNesting - 10; ++i) nest += "</div>";
    readOrRefuse(state, repeatedTo(pelmora::kMostCodeBytes, nest));
}
BENCHMARK(BM_ReadCode_Bound_Nesting)->Unit(benchmark::kMillisecond);

void BM_ReadCode_Bound_ReopenedFormatting(benchmark::State& state) {
    std::string piece = "<div>";
    for (int i = 0; i < 60; ++i) piece += "<b class=\"c" + std::to_string(i) + "\">";
    piece += "</div>x";
    for (int i = 0; i < 60; ++i) piece += "</b>";
    readOrRefuse(state, repeatedTo(pelmora::kMostCodeBytes, piece));
}
BENCHMARK(BM_ReadCode_Bound_ReopenedFormatting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
