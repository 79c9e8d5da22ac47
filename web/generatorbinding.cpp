// pelmora-gen's core for the page's module tests: the command line's own cases run through the
// same WebAssembly build of the code generation as the page. Not part of the page.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/generator.h"
#include "web/reply.h"

namespace pelmora::web {

// pelmora-gen with these arguments (a JSON array) and standard input, without its files.
std::string runGeneratorWith(const std::string& argumentsJson, const std::string& input) {
    const auto arguments = nlohmann::json::parse(argumentsJson).get<std::vector<std::string>>();
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runGenerator(views, in, out, err);
    return reply(nlohmann::ordered_json{{"status", status}, {"out", out.str()}, {"err", err.str()}});
}

}  // namespace pelmora::web

EMSCRIPTEN_BINDINGS(pelmora_generator) {
    emscripten::function("runGenerator", &pelmora::web::runGeneratorWith);
}
