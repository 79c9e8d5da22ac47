#include "cli/generator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codegen/codereader.h"
#include "codegen/concat.h"
#include "codegen/generation.h"
#include "codegen/settings.h"
#include "codegen/settingsfile.h"
#include "codegen/warnings.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

constexpr std::string_view kUsage =
    "usage: pelmora-gen [--from-code FILE] [--settings FILE] [--set NAME=VALUE]... [--print WHAT] [--box-code FILE] "
    "[--no-warnings]\n";
constexpr std::string_view kStandardInputPath = "-";

// Bad usage: reported with the usage line, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A code given with --from-code that cannot be read: exit status 1.
class CodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool containsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Settings withShopAddressRewritten(Settings settings) {
    applyShopAddressRule(settings);
    return settings;
}

// The texts --print writes of the preview of the settings. "combined" is what "提取代码" copies
// after that preview: the banner around the search box code it left.
std::string searchBoxText(const Preview& preview) { return preview.searchBoxCode; }
std::string previewPageText(const Preview& preview) { return previewPage(preview); }
std::string combinedText(const Preview& preview) { return combinedCode(preview.settings, preview.searchBoxCode); }
std::string hotWordsText(const Preview& preview) { return preview.hotWordsBlock; }
std::string wrappedHotWordsText(const Preview& preview) { return preview.wrappedHotWordsBlock; }

std::string numberLines(const Preview& preview) {
    const DerivedNumbers& numbers = preview.numbers;
    const std::array<std::pair<std::string_view, std::int32_t>, 5> named{{
        {"outerWidth", numbers.outerWidth},
        {"topShift", numbers.topShift},
        {"rightShift", numbers.rightShift},
        {"boxInputWidth", numbers.boxInputWidth},
        {"previewInputWidth", numbers.previewInputWidth},
    }};
    std::string lines;
    for (const auto& [name, value] : named) lines.append(concat(name, "=", DecimalText(value), "\n"));
    return lines;
}

// The effective settings as a settings file, to edit and feed back with --settings.
std::string settingsText(const Settings& typed) { return formatSettingsFile(withShopAddressRewritten(typed)); }

// One of --print's texts: made of the preview of the settings, which checks their whole numbers
// and which the layout warnings are about, or else of the settings alone.
struct OutputKind {
    std::string_view name;
    std::string (*ofPreview)(const Preview& preview) = nullptr;
    std::string (*ofSettings)(const Settings& typed) = nullptr;
    bool takesBoxCode = false;
    bool classicOnly = false;  // a text the modern layout does not make
};

constexpr std::array kOutputKinds{
    OutputKind{.name = "box", .ofPreview = &searchBoxText},
    OutputKind{.name = "preview", .ofPreview = &previewPageText},
    OutputKind{.name = "combined", .ofPreview = &combinedText, .takesBoxCode = true},
    OutputKind{.name = "hotwords", .ofPreview = &hotWordsText},
    OutputKind{.name = "wrapped-hotwords", .ofPreview = &wrappedHotWordsText, .classicOnly = true},
    OutputKind{.name = "numbers", .ofPreview = &numberLines},
    OutputKind{.name = "settings", .ofSettings = &settingsText},
};

std::string outputNameList() {
    std::string list;
    for (const OutputKind& kind : kOutputKinds) list.append(list.empty() ? "" : ", ").append(kind.name);
    return list;
}

const OutputKind& outputKindNamed(std::string_view name) {
    const auto* found = std::find_if(kOutputKinds.begin(), kOutputKinds.end(),
                                     [name](const OutputKind& kind) { return kind.name == name; });
    if (found == kOutputKinds.end()) {
        throw UsageError(
            concat("unknown WHAT ", quotedExcerpt(name), " for --print (one of ", outputNameList(), ")"));
    }
    return *found;
}

std::string helpText() {
    return concat(kUsage,
                  "Writes the code of a shop search box, built from the settings, to standard output.\n"
                  "  --from-code FILE  starts from the settings a search box code, combined code or shop page\n"
                  "                    holds (written by this program); \"-\" reads standard input\n"
                  "  --settings FILE   a JSON object of setting texts by name; \"-\" reads standard input\n"
                  "  --set NAME=VALUE  sets one setting after the file; may be repeated\n"
                  "  --print WHAT      what to write (box by default), one of:\n"
                  "                    ",
                  outputNameList(),
                  "\n"
                  "  --box-code FILE   with --print combined: the search box code to put in, byte for byte\n"
                  "  --no-warnings     leaves out the warnings about settings the code will not show as they say\n"
                  "  --help            shows this help\n"
                  "  --version         shows the version\n"
                  "\"--print settings\" writes the settings with their names, a template to edit; with --from-code,\n"
                  "the settings the code holds.\n");
}

struct Request {
    std::optional<std::string_view> codePath;
    std::optional<std::string_view> settingsPath;
    std::vector<std::string_view> assignments;
    const OutputKind* output = &kOutputKinds.front();
    std::optional<std::string_view> boxCodePath;
    bool warnings = true;
    std::optional<std::string> reply;  // what --help or --version answer instead of generating
};

class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}
    bool atEnd() const { return next_ == args_.size(); }
    std::string_view take() { return args_[next_++]; }
    std::string_view valueOf(std::string_view option) {
        if (atEnd()) throw UsageError(concat("option ", option, " needs an argument"));
        return take();
    }

private:
    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
};

Request parseRequest(std::span<const std::string_view> args) {
    Request request;
    ArgumentReader reader(args);
    while (!reader.atEnd()) {
        const std::string_view arg = reader.take();
        if (arg == "--help") {
            request.reply = helpText();
            return request;
        }
        if (arg == "--version") {
            request.reply = concat("pelmora-gen ", PELMORA_VERSION, "\n");
            return request;
        }
        if (arg == "--from-code") {
            request.codePath = reader.valueOf(arg);
        } else if (arg == "--settings") {
            request.settingsPath = reader.valueOf(arg);
        } else if (arg == "--set") {
            request.assignments.push_back(reader.valueOf(arg));
        } else if (arg == "--print") {
            request.output = &outputKindNamed(reader.valueOf(arg));
        } else if (arg == "--box-code") {
            request.boxCodePath = reader.valueOf(arg);
        } else if (arg == "--no-warnings") {
            request.warnings = false;
        } else {
            const std::string_view kind = arg.starts_with('-') ? "unknown option " : "unexpected argument ";
            throw UsageError(concat(kind, quotedExcerpt(arg)));
        }
    }
    if (request.boxCodePath && !request.output->takesBoxCode) {
        throw UsageError(concat("--box-code does not go with --print ", request.output->name));
    }
    if (request.codePath == kStandardInputPath && request.settingsPath == kStandardInputPath) {
        throw UsageError("--from-code - and --settings - cannot both read standard input");
    }
    return request;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

// The file's bytes, at most `most` of them; a file that cannot be read throws `Error`.
template <typename Error>
std::string readFileOr(std::string_view path, std::size_t most = kWholeFile) {
    if (containsNul(path)) throw Error(concat("file name ", inQuotes(path), " contains a NUL character"));
    const auto unreadable = [&] { return Error(concat("cannot read ", inQuotes(path), ": ", std::strerror(errno))); };
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(std::string(path).c_str(), "rb"));
    if (!file) throw unreadable();
    std::string text;
    std::array<char, 1 << 16> chunk;
    while (text.size() < most) {
        const std::size_t got = std::fread(chunk.data(), 1, std::min(chunk.size(), most - text.size()), file.get());
        if (got == 0) break;
        text.append(chunk.data(), got);
    }
    if (std::ferror(file.get())) throw unreadable();
    return text;
}

std::string readFile(std::string_view path, std::size_t most = kWholeFile) {
    return readFileOr<UsageError>(path, most);
}

std::string readStream(std::istream& in) {
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// At most `most` bytes of the stream.
std::string readStream(std::istream& in, std::size_t most) {
    std::string text;
    std::array<char, 1 << 16> chunk;
    while (text.size() < most && in) {
        in.read(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), most - text.size())));
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

struct SettingsText {
    std::string origin;  // how messages name where the text came from
    std::string bytes;
};

// No more than one byte past the most a settings file may hold: enough to refuse a longer one.
SettingsText readSettingsText(std::string_view path, std::istream& in) {
    constexpr std::size_t most = kMostSettingsFileBytes + 1;
    if (path == kStandardInputPath) return {"standard input", readStream(in, most)};
    return {inQuotes(path), readFile(path, most)};
}

void applyAssignment(Settings& settings, std::string_view assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        throw UsageError(concat("--set ", quotedExcerpt(assignment), " is not of the form NAME=VALUE"));
    }
    assignSetting(settings, assignment.substr(0, equals), assignment.substr(equals + 1), "--set");
}

// The settings the code given holds, over the defaults, and what it could not give back.
struct CodeSettings {
    Settings settings;
    std::vector<ReadWarning> warnings;
};

CodeSettings codeSettings(const Request& request, std::istream& in) {
    if (!request.codePath) return {defaultSettings(), {}};
    const bool standardInput = *request.codePath == kStandardInputPath;
    const std::string origin = standardInput ? std::string("standard input") : inQuotes(*request.codePath);
    const std::string code = standardInput ? readStream(in) : readFileOr<CodeError>(*request.codePath);
    try {
        ReadCode read = readCode(code, defaultSettings());
        return {std::move(read.settings), std::move(read.warnings)};
    } catch (const CodeReadError& error) {
        throw CodeError(concat(origin, " ", error.english()));
    }
}

// The defaults, or the settings a code holds; then the settings file and each --set.
CodeSettings effectiveSettings(const Request& request, std::istream& in) {
    CodeSettings start = codeSettings(request, in);
    if (request.settingsPath) {
        const SettingsText text = readSettingsText(*request.settingsPath, in);
        applySettingsFile(start.settings, text.bytes, text.origin);
    }
    for (const std::string_view assignment : request.assignments) applyAssignment(start.settings, assignment);
    return start;
}

// The text to write, and the warnings to give about it: what the code given could not give
// back, then what the code written will not show as its settings say.
struct Generated {
    std::string text;
    std::vector<std::string> warnings;
};

std::vector<std::string> readWarnings(const std::vector<ReadWarning>& warnings) {
    std::vector<std::string> texts;
    for (const ReadWarning& warning : warnings) texts.push_back(warning.english);
    return texts;
}

Generated generate(const Request& request, std::istream& in) {
    CodeSettings start = effectiveSettings(request, in);
    const Settings& settings = start.settings;
    const OutputKind& output = *request.output;
    if (output.classicOnly && layoutOf(settings) == Layout::Modern) {
        throw UsageError(concat("--print ", output.name,
                                " goes with the classic layout only (chkxiandai '0'): the modern preview page "
                                "holds the combined code"));
    }
    Generated generated{.text = {}, .warnings = readWarnings(start.warnings)};
    if (output.ofSettings != nullptr) {
        generated.text = output.ofSettings(settings);
        return generated;
    }
    const std::optional<std::string> boxCode =
        request.boxCodePath ? std::optional(readFile(*request.boxCodePath)) : std::nullopt;
    Preview preview = generatePreview(settings);
    if (request.warnings) {
        for (const LayoutWarning& warning : layoutWarnings(preview)) generated.warnings.push_back(warning.english);
    }
    // The code given with --box-code stands for what the preview left, as the window's buffer
    // would hold it; the warnings are those of the preview the settings make.
    if (boxCode) preview.searchBoxCode = *boxCode;
    generated.text = output.ofPreview(preview);
    return generated;
}

void writeBytes(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int reportUsageError(std::ostream& err, std::string_view message) {
    writeBytes(err, concat("pelmora-gen: ", message, "\n", kUsage));
    return 2;
}

}  // namespace

int runGenerator(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    try {
        const Request request = parseRequest(args);
        if (request.reply) {
            writeBytes(out, *request.reply);
            return 0;
        }
        const Generated generated = generate(request, in);
        writeBytes(out, generated.text);
        for (const std::string& warning : generated.warnings) {
            writeBytes(err, concat("pelmora-gen: warning: ", warning, "\n"));
        }
        return 0;
    } catch (const CodeError& error) {
        writeBytes(err, concat("pelmora-gen: ", error.what(), "\n"));
        return 1;
    } catch (const UsageError& error) {
        return reportUsageError(err, error.what());
    } catch (const SettingsFileTooLarge& error) {  // like a code too long to read
        writeBytes(err, concat("pelmora-gen: ", error.what(), "\n"));
        return 1;
    } catch (const SettingsFileError& error) {  // a settings file or --set that cannot be taken
        return reportUsageError(err, error.what());
    } catch (const InvalidWholeNumber& error) {
        writeBytes(err, concat(error.message(), "\n"));
        return 1;
    }
}

}  // namespace pelmora
