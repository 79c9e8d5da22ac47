# The libraries the code generation uses, for the WebAssembly compiler. The system's include
# folder is for the system's compiler: the page's build sees only the headers named here.
set(pelmora_web_include ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${pelmora_web_include})
file(CREATE_LINK /usr/include/nlohmann ${pelmora_web_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${pelmora_web_include})
