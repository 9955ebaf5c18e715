# Libraries from Debian's packages (scripts/packages.txt installs them).
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)
add_library(orvo_lame INTERFACE)
target_include_directories(orvo_lame INTERFACE ${LAME_INCLUDE_DIR})
target_link_libraries(orvo_lame INTERFACE ${LAME_LIBRARY})

if(ORVO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    find_package(benchmark REQUIRED)
endif()

# The content generator's mesh toolkit.
find_package(glm REQUIRED CONFIG)
find_package(meshoptimizer REQUIRED CONFIG)
# stb_truetype (libstb-dev) for glyph outlines.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Clipper (libpolyclipping-dev) for polygon unions.
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
