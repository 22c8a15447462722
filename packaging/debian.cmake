# The Debian package, made by cpack from the "deb" install component (Debian's
# layout for games). Its shared libraries are found by dpkg-shlibdeps; what the
# program opens by itself is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn-plateformer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
# cpack packs what is built and builds nothing: the package test runs beside the
# others from the same tree, and a rebuild there (after an edit) would replace
# test programs while they start. `./run package` builds what goes in first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vornstudio.fr/plateformer/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pixel-art platform game with a fox")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A fox runs, crouches and jumps through a campaign of six levels (a forest,
a dusk, an autumn wood, a cave, icy peaks and a sky of cloud bridges): it
stands on fixed platforms and on platforms that slide, rise, turn or fade,
collects cherries that shield it and gems that are all needed to win, and
dodges patrolling enemies, while parallax strips scroll behind and in front.

A title, a level choice, results after each level and progress that is kept;
each level's best run is kept and raced as a ghost.
Played with the keyboard or a game pad, in a window or fullscreen. Levels are
JSON files that the game can check and map for level designers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorn Studio <contact@vornstudio.fr>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_mixer is opened with dlopen when a window opens the speaker, so
# dpkg-shlibdeps cannot see it; the game's face, Lato, is found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-lato, libsdl2-mixer-2.0-0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
