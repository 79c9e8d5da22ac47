// The command-line generator fed arbitrary bytes as its settings JSON on standard input.
#include <array>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/generator.h"
#include "fuzz/check.h"

namespace {

using pelmora::fuzz::require;

// The first byte picks what to print; the last entry is no WHAT at all.
constexpr std::array<std::string_view, 8> kWhats{
    "box", "preview", "combined", "hotwords", "wrapped-hotwords", "numbers", "settings", "nonsense"};

constexpr std::string_view kUsagePrefix = "usage: pelmora-gen ";

struct Run {
    int status;
    std::string out;
    std::string err;
};

Run runWithSettings(std::string_view what, std::string_view json) {
    const std::array<std::string_view, 4> args{"--settings", "-", "--print", what};
    std::istringstream in{std::string(json)};
    std::ostringstream out;
    std::ostringstream err;
    const int status = pelmora::runGenerator(args, in, out, err);
    return {status, std::move(out).str(), std::move(err).str()};
}

std::size_t lineCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += c == '\n' ? 1 : 0;
    return count;
}

void checkUsageError(const Run& run) {
    require(run.out.empty(), "bad usage writes nothing on standard output");
    require(run.err.starts_with("pelmora-gen: "), "bad usage is named by the program");
    require(lineCount(run.err) == 2 && run.err.ends_with("\n"), "bad usage is a message line and a usage line");
    const std::string_view usageLine = std::string_view(run.err).substr(run.err.find('\n') + 1);
    require(usageLine.starts_with(kUsagePrefix), "the second line is the usage line");
}

void checkInvalidNumber(const Run& run) {
    require(run.out.empty(), "an invalid number writes nothing on standard output");
    require(run.err.ends_with("is not a valid integer value\n"), "an invalid number is named");
}

void checkOutput(std::string_view what, const Run& run) {
    require(run.err.empty() || (run.err.starts_with("pelmora-gen: warning: ") && run.err.ends_with("\n")),
            "success writes only warnings on standard error");
    if (what == "preview" || what == "hotwords" || what == "wrapped-hotwords") {
        require(pelmora::fuzz::isWholeCrLfLines(run.out) && !run.out.empty(), "whole CR LF lines");
    } else if (what == "combined") {
        require(run.out.ends_with("</div></div>"), "the combined code closes the banner");
    } else if (what == "numbers") {
        require(lineCount(run.out) == 5 && run.out.ends_with("\n"), "five number lines");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = pelmora::fuzz::asText(data, size);
    const std::string_view what = kWhats[bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % kWhats.size()];
    const Run run = runWithSettings(what, bytes.substr(bytes.empty() ? 0 : 1));
    require(what != "nonsense" || run.status == 2, "an unknown WHAT is bad usage");
    require(what != "settings" || run.status != 1, "printing the settings parses no number");
    switch (run.status) {
        case 0: checkOutput(what, run); break;
        case 1: checkInvalidNumber(run); break;
        case 2: checkUsageError(run); break;
        default: require(false, "the exit status is 0, 1 or 2");
    }
    return 0;
}
