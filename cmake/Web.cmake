# The browser build (scripts/web): the whole game as one WebAssembly program with WebGL2,
# linked against the libraries scripts/web builds from Debian's source packages into
# LEGION_WEB_PREFIX. Writes index.html, legion.js, legion.wasm and legion.data to LEGION_WEB_OUT.
if(NOT LEGION_WEB_PREFIX OR NOT LEGION_WEB_OUT)
  message(FATAL_ERROR "the browser build is configured by scripts/web")
endif()
set(P ${LEGION_WEB_PREFIX})
file(GLOB_RECURSE web_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_executable(legion_web ${web_srcs})
set_target_properties(legion_web PROPERTIES OUTPUT_NAME legion SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${LEGION_WEB_OUT})
# web/include holds the GL header the renderer includes, mapped onto WebGL2's GLES 3.0.
target_include_directories(legion_web PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(legion_web PRIVATE LEGION_VERSION="${PROJECT_VERSION}")
target_include_directories(legion_web SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/web/include
  ${P}/include ${P}/include/SDL2 ${P}/include/bullet)
# Debian emscripten's clang warns that its coroutines live under std::experimental.
target_compile_options(legion_web PRIVATE -O2 -mtail-call -Wno-deprecated-experimental-coroutine
  -Wno-mismatched-tags)
set(fonts /usr/share/fonts/truetype/dejavu)
target_link_libraries(legion_web PRIVATE
  ${P}/lib/libSDL2_mixer.a ${P}/lib/libSDL2.a
  ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a
  ${P}/lib/libsqlite3.a ${P}/lib/libstb.a)
target_link_options(legion_web PRIVATE -O2 -mtail-call -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
  # SDL's audio needs emscripten's helpers named in web/library.js.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[legion_web_helpers]
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
# The page: web/shell.html with the program's script put in (written again when it changes).
set_property(TARGET legion_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
file(READ ${CMAKE_SOURCE_DIR}/web/shell.html page)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"legion.js\"></script>" page "${page}")
file(WRITE ${LEGION_WEB_OUT}/index.html "${page}")
