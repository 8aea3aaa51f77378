# Every system library the runner calls, found through pkg-config and
# gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(VXDEP REQUIRED IMPORTED_TARGET
  sdl2 epoxy zlib libpng libjpeg freetype2 openal freealut ogg vorbisidec
  json-c nettle libffi qhull_r)
# libcurl and libzip: headers only; the runner loads them when first used
# (IO_LibraryOnDemand), so they are not among the libraries mapped at start.
pkg_check_modules(VXDEP_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(VXDEP_ZIP REQUIRED IMPORTED_TARGET libzip)
find_library(VX_GIF_LIB gif REQUIRED)
find_library(VX_BOX2D_LIB box2d REQUIRED)

add_library(vx_deps INTERFACE)
target_link_libraries(vx_deps INTERFACE PkgConfig::VXDEP ${VX_GIF_LIB} ${VX_BOX2D_LIB} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(vx_deps INTERFACE ${VXDEP_CURL_INCLUDE_DIRS} ${VXDEP_ZIP_INCLUDE_DIRS})
target_compile_options(vx_deps INTERFACE ${VXDEP_CURL_CFLAGS_OTHER} ${VXDEP_ZIP_CFLAGS_OTHER})
