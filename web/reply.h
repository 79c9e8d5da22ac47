#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace pelmora::web {

// One call's answer to the page's script, as JSON text.
std::string reply(const nlohmann::ordered_json& object);

}  // namespace pelmora::web
