# The browser build (emcmake cmake ... with Debian's emscripten): the same
# layers compiled to WebAssembly, linked with the libraries that
# tools/web/build-deps.sh compiles from Debian's sources into VORN_WEB_DEPS,
# and a static site (page, program, packed data) in VORN_WEB_SITE.
set(VORN_WEB_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "The browser build's libraries (tools/web/build-deps.sh)")
set(VORN_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the site is put together")
if(NOT EXISTS ${VORN_WEB_DEPS}/.key)
  message(FATAL_ERROR "no libraries in ${VORN_WEB_DEPS}: run tools/web/build-deps.sh ${VORN_WEB_DEPS} first")
endif()

# The game throws and catches (errors, tapes): the engine's own exceptions. Vector
# instructions and memory.copy make compositing a sixth quicker (link-time
# optimisation gained nothing); browsers have had all three since 2023.
add_compile_options(-fwasm-exceptions -msimd128 -mbulk-memory)
add_link_options(-fwasm-exceptions -msimd128 -mbulk-memory)

add_library(vorn_web_libraries INTERFACE)
target_include_directories(vorn_web_libraries INTERFACE ${VORN_WEB_DEPS}/include/SDL2 ${VORN_WEB_DEPS}/include)
# In link order: each before what it uses.
foreach(lib SDL2_ttf harfbuzz freetype SDL2_image png z SDL2_mixer SDL2)
  target_link_libraries(vorn_web_libraries INTERFACE ${VORN_WEB_DEPS}/lib/lib${lib}.a)
endforeach()

# RapidJSON is headers only: the machine's own, seen through a folder that
# holds nothing else (the rest of /usr/include is not for WebAssembly).
find_path(VORN_RAPIDJSON_DIR rapidjson/reader.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(RAPIDJSON_INCLUDE_DIRS ${CMAKE_BINARY_DIR}/rapidjson-include)
if(NOT EXISTS ${RAPIDJSON_INCLUDE_DIRS}/rapidjson)
  file(MAKE_DIRECTORY ${RAPIDJSON_INCLUDE_DIRS})
  file(CREATE_LINK ${VORN_RAPIDJSON_DIR}/rapidjson ${RAPIDJSON_INCLUDE_DIRS}/rapidjson SYMBOLIC)
endif()

# The label fonts fontconfig picks on the desktop, packed at fixed paths.
set(VORN_LATO_DIR /usr/share/fonts/truetype/lato CACHE PATH "Debian's fonts-lato")
set(VORN_WEB_FONTS "")
foreach(face Regular Italic Bold BoldItalic Black BlackItalic)
  if(NOT EXISTS ${VORN_LATO_DIR}/Lato-${face}.ttf)
    message(FATAL_ERROR "${VORN_LATO_DIR}/Lato-${face}.ttf is missing (apt-get install fonts-lato)")
  endif()
  list(APPEND VORN_WEB_FONTS ${VORN_LATO_DIR}/Lato-${face}.ttf@/fonts/Lato-${face}.ttf)
endforeach()

# emscripten's own scripts, run by whichever node is first on PATH, want Debian's modules.
set(ENV{NODE_PATH} /usr/share/nodejs)

file(WRITE ${CMAKE_BINARY_DIR}/sdl-javascript.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

function(vorn_web_targets game)
  set(page ${CMAKE_SOURCE_DIR}/web)
  set_target_properties(${game} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VORN_WEB_SITE})
  set(packed "")
  foreach(file ${VORN_WEB_FONTS})
    list(APPEND packed "SHELL:--preload-file ${file}")
  endforeach()
  target_link_options(${game} PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    ${packed}
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/tapes@/tapes"
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    -sMODULARIZE=1
    -sEXPORT_NAME=VornPlateformer
    -lidbfs.js
    # What SDL's own JavaScript calls (sound resumed on the first key or click),
    # from a file: the names start with "$", which the link line would mangle.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl-javascript.json
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','UTF8ToString','addRunDependency','removeRunDependency']"
    "SHELL:-sEXPORTED_FUNCTIONS=['_main','_vorn_ticks','_vorn_paused','_vorn_frames','_vorn_state','_vorn_screen']")
  # The page itself: ours, copied as it is.
  file(GLOB page_files CONFIGURE_DEPENDS ${page}/*.html ${page}/*.js ${page}/*.css ${page}/*.png)
  foreach(file ${page_files})
    get_filename_component(name ${file} NAME)
    add_custom_command(TARGET ${game} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${VORN_WEB_SITE}/${name})
  endforeach()
  add_custom_command(TARGET ${game} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/art/embedded/app-icon.png
                             ${VORN_WEB_SITE}/favicon.png)
  set_property(TARGET ${game} APPEND PROPERTY LINK_DEPENDS ${page_files})
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/tests/tapes/*)
  set_property(TARGET ${game} APPEND PROPERTY LINK_DEPENDS ${data_files})

  # Compositing along the won tape under node, beside the same program built natively (./run bench).
  add_executable(vorn-composite-bench ${CMAKE_SOURCE_DIR}/tools/web/composite_bench.cpp)
  target_link_libraries(vorn-composite-bench PRIVATE vorn_app)
  target_include_directories(vorn-composite-bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set(bench_fonts "")
  foreach(file ${VORN_WEB_FONTS})
    list(APPEND bench_fonts "SHELL:--embed-file ${file}")
  endforeach()
  set_target_properties(vorn-composite-bench PROPERTIES SUFFIX ".js")
  target_link_options(vorn-composite-bench PRIVATE
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data@/data"
    ${bench_fonts}
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/tests/tapes/victoire.tape@/tapes/victoire.tape"
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=node)

  # The float texts both ways, against the desktop's (tests/web_page.sh).
  add_executable(vorn-number-check ${CMAKE_SOURCE_DIR}/tools/web/number_check.cpp)
  target_link_libraries(vorn-number-check PRIVATE vorn_base)
  target_include_directories(vorn-number-check PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(vorn-number-check PROPERTIES SUFFIX ".js")
  target_link_options(vorn-number-check PRIVATE -sENVIRONMENT=node)
endfunction()
