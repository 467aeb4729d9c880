# The desktop package: the game in games/ (/usr/games in the .deb), its data beside it in
# share/legion/data, a menu entry with its icons, AppStream metadata, the manual page and the
# documentation Debian asks for. `cpack -G DEB` in a build tree makes legion-launch_<version>.deb.

# Who the game is from and where it lives: one domain gives the AppStream id (also the
# desktop entry's name and the window's class), the homepage and the maintainer's address.
set(LEGION_DOMAIN "legionlaunch.example" CACHE STRING "The studio's domain, for the package's identity")
string(REPLACE "." ";" domain_parts "${LEGION_DOMAIN}")
list(REVERSE domain_parts)
list(JOIN domain_parts "." LEGION_APP_ID)
set(LEGION_APP_ID "${LEGION_APP_ID}.LegionLaunch")
set(LEGION_HOMEPAGE "https://${LEGION_DOMAIN}/")
set(LEGION_CONTACT "Legion Launch developers <dev@${LEGION_DOMAIN}>")
set(LEGION_GAMES_DIR games)

# The changelog's newest entry is the release: it must name the project's version, and its
# date dates the manual page and the AppStream release.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog.in changelog)
list(GET changelog 0 newest)
if(NOT newest MATCHES "^legion-launch \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/changelog.in:1: not a Debian changelog entry: ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog.in:1: the newest entry is ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for this version")
endif()
foreach(line ${changelog})
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    string(LENGTH "${month}" digits)
    if(digits EQUAL 1)
      set(month "0${month}")
    endif()
    set(LEGION_RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT LEGION_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog.in: the newest entry has no ' -- name  date' line")
endif()
set(LEGION_MANUAL_DATE ${LEGION_RELEASE_DATE})

set(pkg ${CMAKE_BINARY_DIR}/packaging)
foreach(f legion.6 changelog copyright legion-launch.desktop legion-launch.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${f}.in ${pkg}/${f} @ONLY)
endforeach()

# Debian wants the manual page and the changelog compressed at the highest level, without
# the name and time gzip would put in.
find_program(GZIP gzip REQUIRED)
foreach(f legion.6 changelog)
  add_custom_command(OUTPUT ${pkg}/${f}.gz
    COMMAND ${GZIP} -9nc ${pkg}/${f} > ${pkg}/${f}.gz
    DEPENDS ${pkg}/${f} VERBATIM)
  list(APPEND package_files ${pkg}/${f}.gz)
endforeach()

# The icon set: every size the hicolor theme expects, rendered from the one SVG.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) draws the game's icons: run scripts/setup")
endif()
set(icon_svg ${CMAKE_SOURCE_DIR}/packaging/legion-launch.svg)
set(LEGION_ICON_SIZES 16 22 24 32 48 64 128 256 512)
foreach(size ${LEGION_ICON_SIZES})
  set(png ${pkg}/icons/${size}x${size}/legion-launch.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND package_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(legion_package_files ALL DEPENDS ${package_files})
# Building the game alone (--target legion) still leaves a tree that installs.
add_dependencies(legion legion_package_files)

# The window shows the same icon: its 64-pixel PNG, built into the program.
set(window_icon ${CMAKE_BINARY_DIR}/generated/WindowIcon.inc)
add_custom_command(OUTPUT ${window_icon}
  COMMAND ${CMAKE_COMMAND} -DIN=${pkg}/icons/64x64/legion-launch.png -DOUT=${window_icon}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${pkg}/icons/64x64/legion-launch.png ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake VERBATIM)
target_sources(legion_host PRIVATE ${window_icon})
target_include_directories(legion_host PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(legion_host PRIVATE LEGION_APP_ID="${LEGION_APP_ID}")
target_link_libraries(legion_host PRIVATE PkgConfig::STB)

install(TARGETS legion RUNTIME DESTINATION ${LEGION_GAMES_DIR})
# A stripped install (cmake --install --strip, and cpack) also drops the compiler's .comment.
find_program(OBJCOPY NAMES objcopy)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${OBJCOPY} --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LEGION_GAMES_DIR}/legion\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/legion/data)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg}/legion-launch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${LEGION_APP_ID}.desktop)
install(FILES ${pkg}/legion-launch.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${LEGION_APP_ID}.metainfo.xml)
install(FILES ${pkg}/legion.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${pkg}/copyright ${pkg}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/legion-launch)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME legion-launch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LEGION_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D army battle game of merged cards and a catapult")
set(CPACK_PACKAGE_DESCRIPTION
"Buy unit cards, place them on a board and merge two equal cards into one a
level higher, from plain through bronze, silver, gold and ruby to diamond.
When the army is ready, a catapult hurls the soldiers onto the battlefield,
where they fight enemy infantry and armed vehicles by themselves.

The campaign has thirty level designs over six landscapes, with upgrades and
skills bought from the coins of each victory. Bright low-poly toy soldiers are
drawn with OpenGL 3.3 (or OpenGL ES 3.0); progress is kept in a local store.

The program also runs without a window, lets its built-in bot play, and
records and replays runs, for testing and balancing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LEGION_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL and epoxy open the GL, EGL and GLES libraries at run time (no link records them), and
# those find the Mesa drivers; the text is drawn with DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgles2, libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
