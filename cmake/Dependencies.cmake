# Every system library the runner calls, found through pkg-config and
# gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(VXDEP REQUIRED IMPORTED_TARGET
  sdl2 epoxy zlib libpng libjpeg freetype2 openal freealut ogg vorbisidec
  json-c libzip libcurl nettle libffi qhull_r)
find_library(VX_GIF_LIB gif REQUIRED)
find_library(VX_BOX2D_LIB box2d REQUIRED)

add_library(vx_deps INTERFACE)
target_link_libraries(vx_deps INTERFACE PkgConfig::VXDEP ${VX_GIF_LIB} ${VX_BOX2D_LIB} Threads::Threads ${CMAKE_DL_LIBS})
