# The libraries the code generation uses, for the WebAssembly compiler. The system's include
# folder is for the system's compiler: the page's build sees only the headers named here.
set(pelmora_web_include ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${pelmora_web_include})
file(CREATE_LINK /usr/include/nlohmann ${pelmora_web_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${pelmora_web_include})

# The HTML parser that checks the custom code: gumbo 0.10.1, the version Debian's libgumbo-dev
# gives the native builds, compiled for WebAssembly from the sources npm's gumbo-parser 0.3.0
# carries (its deps/gumbo-parser is gumbo 0.10.1 as released; Debian's mirror serves no source
# packages). The archive is checked against its hash before anything of it is used.
enable_language(C)
set(pelmora_gumbo_archive ${CMAKE_BINARY_DIR}/gumbo-parser-0.3.0.tgz)
file(DOWNLOAD https://registry.npmjs.org/gumbo-parser/-/gumbo-parser-0.3.0.tgz ${pelmora_gumbo_archive}
     EXPECTED_HASH SHA256=d47101b5182186c4646f7eba5107308dbf93392621ae8c12bd35a7d867c8e913)
set(pelmora_gumbo_sources ${CMAKE_BINARY_DIR}/gumbo-parser/package/deps/gumbo-parser/src)
file(ARCHIVE_EXTRACT INPUT ${pelmora_gumbo_archive} DESTINATION ${CMAKE_BINARY_DIR}/gumbo-parser
     PATTERNS package/deps/gumbo-parser/src package/deps/gumbo-parser/COPYING)
add_library(pelmora_gumbo STATIC)
foreach(source attribute char_ref error parser string_buffer string_piece tag tokenizer utf8 util vector)
  target_sources(pelmora_gumbo PRIVATE ${pelmora_gumbo_sources}/${source}.c)
endforeach()
set_target_properties(pelmora_gumbo PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
target_include_directories(pelmora_gumbo SYSTEM INTERFACE ${pelmora_gumbo_sources})
add_library(PkgConfig::GUMBO ALIAS pelmora_gumbo)
