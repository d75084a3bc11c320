# The browser build, configured by scripts/web through emcmake (Debian's
# emscripten). The header-only libraries come from the Debian packages'
# headers, seen through a folder of their own so that no other header of
# /usr/include can stand in for the WebAssembly system's; FreeType, libpng and
# zlib come built for WebAssembly from Debian's sources (ES_WEB_DEPS, the
# prefix scripts/web installs them into).
set(ES_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for WebAssembly")
set(ES_WEB_DATA "" CACHE PATH "Folder of the page's generated data (the fonts)")
if(NOT ES_WEB_DEPS OR NOT EXISTS "${ES_WEB_DEPS}/include/freetype2/ft2build.h")
  message(FATAL_ERROR "ES_WEB_DEPS must name the prefix of FreeType, libpng and zlib built for WebAssembly "
                      "(scripts/web builds them)")
endif()

set(ES_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${ES_WEB_HEADERS}")
foreach(folder glm fmt nlohmann)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: install libglm-dev, libfmt-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${ES_WEB_HEADERS}/${folder}" SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${ES_WEB_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${ES_WEB_HEADERS}")
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${ES_WEB_HEADERS}")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

add_library(Freetype::Freetype STATIC IMPORTED)
set_target_properties(Freetype::Freetype PROPERTIES IMPORTED_LOCATION "${ES_WEB_DEPS}/lib/libfreetype.a")
target_include_directories(Freetype::Freetype SYSTEM INTERFACE "${ES_WEB_DEPS}/include/freetype2")
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${ES_WEB_DEPS}/lib/libz.a")
target_include_directories(ZLIB::ZLIB SYSTEM INTERFACE "${ES_WEB_DEPS}/include")
# tinygltf: Debian's header, its implementation compiled here (Debian's
# library is native).
file(CREATE_LINK "/usr/include/tiny_gltf.h" "${ES_WEB_HEADERS}/tiny_gltf.h" SYMBOLIC)
add_library(es_web_tinygltf STATIC "${PROJECT_SOURCE_DIR}/platform/web/tiny_gltf_implementation.cpp")
target_include_directories(es_web_tinygltf SYSTEM PUBLIC "${ES_WEB_HEADERS}")
# stb's headers sit in /usr/include/stb, which cannot be seen whole.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/stb-headers")
foreach(header stb_image.h stb_image_write.h)
  file(CREATE_LINK "/usr/include/stb/${header}" "${CMAKE_BINARY_DIR}/stb-headers/${header}" SYMBOLIC)
endforeach()
target_include_directories(es_web_tinygltf SYSTEM PRIVATE "${CMAKE_BINARY_DIR}/stb-headers")
add_library(TinyGLTF::TinyGLTF ALIAS es_web_tinygltf)
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION "${ES_WEB_DEPS}/lib/libpng16.a")
target_include_directories(PNG::PNG SYSTEM INTERFACE "${ES_WEB_DEPS}/include")
target_link_libraries(PNG::PNG INTERFACE ZLIB::ZLIB)

# No float contraction anywhere, so a multiply-add rounds twice on every
# platform: the game's numbers come out the same bits as natively.
add_compile_options(-ffp-contract=off)
# libc++ 13 has coroutines only under std::experimental, which clang 14 takes
# with a warning about clang 15 (routine.h names them in std).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A routine hands over to the one it awaits by a tail call (symmetric
# transfer), which WebAssembly has as its tail-call feature (in every browser
# with WebGL 2 and WebXR today, and in node 20).
# Only there: clang 14 also turns plain calls into tail calls with the feature
# on, and then passes the callee arguments that live in the caller's frame,
# which is gone by the time they are read.
add_compile_options(-mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)
# Exceptions are caught (data errors at the start name the file).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

set(ES_BUILD_TESTS OFF CACHE BOOL "" FORCE)
