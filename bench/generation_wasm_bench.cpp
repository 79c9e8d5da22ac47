// The code generation's time in WebAssembly: the same texts as pelmora-bench's BM_GenerateAll,
// generated again and again into an editing session's kept buffers, as the page does. Built by
// the page's build (web/CMakeLists.txt). Prints the median of the repetitions' nanoseconds
// per generation and the bytes generated, as one line of JSON.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/generateall.h"

int main() {
    constexpr int kRepetitions = 5;
    constexpr int kIterations = 20000;
    const pelmora::Settings settings = pelmora::defaultSettings();
    pelmora::EditingSession generated;
    for (int i = 0; i < kIterations; ++i) pelmora::bench::generateAll(generated, settings);  // warm: buffers sized, code compiled
    std::vector<double> nanoseconds;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIterations; ++i) pelmora::bench::generateAll(generated, settings);
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        nanoseconds.push_back(took.count() / kIterations);
    }
    std::nth_element(nanoseconds.begin(), nanoseconds.begin() + kRepetitions / 2, nanoseconds.end());
    std::size_t bytes = 0;
    for (const std::string* text : generated.texts()) bytes += text->size();
    std::printf("{\"ns_per_generation\":%.1f,\"output_bytes\":%zu}\n", nanoseconds[kRepetitions / 2], bytes);
}
