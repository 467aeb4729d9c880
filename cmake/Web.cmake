# The browser build (scripts/web): the whole game as one WebAssembly program with WebGL2,
# linked against the libraries scripts/web builds from Debian's source packages into
# LEGION_WEB_PREFIX. The linker writes legion.js, legion.wasm and legion.data into link/;
# web/build/publish.py lays them out in LEGION_WEB_OUT with their hashes in their names, beside
# the page, its manifest, its icons and its service worker, each compressed as well.
if(NOT LEGION_WEB_PREFIX OR NOT LEGION_WEB_OUT)
  message(FATAL_ERROR "the browser build is configured by scripts/web")
endif()
set(P ${LEGION_WEB_PREFIX})
# How the game's code is optimised, compiled and linked alike (scripts/web-bench measures each
# step): link-time optimisation, which inlines across the game's files and into Bullet's
# (scripts/web builds it for that too); the game's logic takes about a seventh less time with
# it. No wasm SIMD for the game's own code: with it the battle parts from the desktop's within
# seconds (level 1 with the bot, seed 1, at frame 515: a damage number placed through the
# camera's screen projection), for about 2 % of its logic time.
set(LEGION_WEB_OPT -O2 -mtail-call -flto CACHE STRING "the browser build's optimisation flags")
# The game but its main, compiled once for the page's program and the browser's benchmark.
file(GLOB_RECURSE web_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM web_srcs ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
add_library(legion_web_game OBJECT ${web_srcs})
add_executable(legion_web ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
set(link_dir ${CMAKE_BINARY_DIR}/link)
set_target_properties(legion_web PROPERTIES OUTPUT_NAME legion SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${link_dir})
# bench_level's battle played in the page (scripts/web-bench): built only when asked for.
add_executable(legion_web_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/level_battle.cpp)
set_target_properties(legion_web_bench PROPERTIES OUTPUT_NAME level_battle SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(legion_web_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
# bench_horde's battle played in the page (scripts/web-bench --horde), with its plan packed at
# /bench/horde.json: built only when asked for.
add_executable(legion_web_horde_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/horde_battle.cpp)
set_target_properties(legion_web_horde_bench PROPERTIES OUTPUT_NAME horde_battle SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_include_directories(legion_web_horde_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
target_link_options(legion_web_horde_bench PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/bench/data/horde.json@/bench/horde.json")
set_property(TARGET legion_web_horde_bench APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/bench/data/horde.json)
# Their functions keep their names, for the profiles of web/test/run.mjs --profile; the code is
# the same as the page's program.
target_link_options(legion_web_bench PRIVATE --profiling-funcs)
target_link_options(legion_web_horde_bench PRIVATE --profiling-funcs)
# legion_node, built only when asked for, is the page's program for node with the machine's
# files, which scripts/web-same runs headless beside the native game.
add_executable(legion_node EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
set_target_properties(legion_node PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
foreach(t legion_web_game legion_web legion_web_bench legion_web_horde_bench legion_node)
  # web/include holds the GL header the renderer includes, mapped onto WebGL2's GLES 3.0.
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${t} PRIVATE LEGION_VERSION="${PROJECT_VERSION}")
  target_include_directories(${t} SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/web/include
    ${P}/include ${P}/include/SDL2 ${P}/include/bullet)
  # Debian emscripten's clang warns that its coroutines live under std::experimental.
  # No fused multiply-add, as natively: the same simulation on both.
  target_compile_options(${t} PRIVATE ${LEGION_WEB_OPT} -ffp-contract=off -Wno-deprecated-experimental-coroutine
    -Wno-mismatched-tags)
endforeach()
# The data readers catch what the JSON parser throws and refuse with a message, as on the
# desktop: they are compiled with exceptions (and the program linked with them). The rest of
# the game throws nothing in its frames, and emscripten's exceptions slow every call that may
# throw by a third of a frame's time: it is compiled without.
file(GLOB web_throwing CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/scene/*Data.cpp
  ${CMAKE_SOURCE_DIR}/src/scene/DataRe*.cpp ${CMAKE_SOURCE_DIR}/src/scene/UnitKinds.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/analytics/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/core/AllocationCounter.cpp)
set_source_files_properties(${web_throwing} TARGET_DIRECTORY legion_web_game PROPERTIES COMPILE_OPTIONS -fexceptions)

# The fonts, cut to the glyphs the game's texts use, packed where the game looks for them.
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(fonts /usr/share/fonts/truetype/dejavu)
set(cut_fonts ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
  ${CMAKE_SOURCE_DIR}/data/*.json)
add_custom_command(OUTPUT ${cut_fonts}/DejaVuSans.ttf ${cut_fonts}/DejaVuSans-Bold.ttf
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/web/build/fonts.py ${cut_fonts}
    ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/data -- ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf
  DEPENDS ${CMAKE_SOURCE_DIR}/web/build/fonts.py ${texts} VERBATIM)
add_custom_target(legion_web_fonts DEPENDS ${cut_fonts}/DejaVuSans.ttf ${cut_fonts}/DejaVuSans-Bold.ttf)
add_dependencies(legion_web legion_web_fonts)
add_dependencies(legion_web_bench legion_web_fonts)
add_dependencies(legion_web_horde_bench legion_web_fonts)
foreach(t legion_web legion_web_bench legion_web_horde_bench)
  target_link_libraries(${t} PRIVATE legion_web_game
    ${P}/lib/libSDL2_mixer.a ${P}/lib/libSDL2.a
    ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a
    ${P}/lib/libsqlite3.a ${P}/lib/libstb.a)
  target_link_options(${t} PRIVATE ${LEGION_WEB_OPT} -fexceptions -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
    # SDL's audio needs emscripten's helpers named in web/library.js.
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[legion_web_helpers]
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${cut_fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${cut_fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js
    ${texts} ${cut_fonts}/DejaVuSans.ttf ${cut_fonts}/DejaVuSans-Bold.ttf)
endforeach()

target_link_libraries(legion_node PRIVATE legion_web_game
  ${P}/lib/libSDL2_mixer.a ${P}/lib/libSDL2.a
  ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a
  ${P}/lib/libsqlite3.a ${P}/lib/libstb.a)
target_link_options(legion_node PRIVATE ${LEGION_WEB_OPT} -fexceptions -sENVIRONMENT=node -sNODERAWFS=1
  -sWASM_ASYNC_COMPILATION=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node-pre.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[legion_web_helpers])
set_property(TARGET legion_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js
  ${CMAKE_SOURCE_DIR}/web/node-pre.js)

# The page's icons, drawn from the game's one SVG as the desktop's are.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) draws the game's icons: run scripts/setup --web")
endif()
set(icon_svg ${CMAKE_SOURCE_DIR}/packaging/legion-launch.svg)
set(web_icons)
foreach(size 16 32 48 180 192 512)
  set(png ${CMAKE_BINARY_DIR}/icons/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND web_icons ${png})
endforeach()

# The served folder, laid out again after every build (only changed files are compressed again).
add_custom_target(legion_web_publish ALL
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/web/build/publish.py ${link_dir} ${CMAKE_BINARY_DIR}/icons
    ${CMAKE_SOURCE_DIR}/web ${LEGION_WEB_OUT}
  DEPENDS legion_web ${web_icons} ${CMAKE_SOURCE_DIR}/web/build/publish.py
    ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/manifest.json
  VERBATIM)
