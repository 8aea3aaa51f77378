# The headers of the built-in records each source file names. vx_build
# --builtins (game/CMakeLists.txt) writes, for every .cpp and .inc file of
# the game, the tests and the benchmarks, VX_BUILTIN_USES_DIR/<path>.h: the
# vxf_/vxv_ records the file and the headers it includes name. The generated
# Game_Builtins.h declares no record itself but includes VX_FILE_USES, which
# each source file gets defined as its own header's path, so that a new
# built-in (or a file's first use of one) rebuilds only the files that name
# it, never every file that includes Game_Builtins.h.
set(VX_BUILTIN_USES_ROOTS game tests bench)
set(VX_BUILTIN_USES_DIR ${PROJECT_BINARY_DIR}/game/generated/uses)

# The header of one source file (a path under the source tree).
function(vx_builtin_uses_header source out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  set(${out} ${VX_BUILTIN_USES_DIR}/${rel}.h PARENT_SCOPE)
endfunction()

# Gives each source file of target that lies under a root its header as
# VX_FILE_USES, and makes the target wait for the headers to be written.
function(vx_builtin_uses target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(full ${source} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${full})
    if(rel MATCHES "^(game|tests|bench)/.*\\.cpp$")
      vx_builtin_uses_header(${full} header)
      set_property(SOURCE ${full} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                   "VX_FILE_USES=\"${header}\"")
    endif()
  endforeach()
  add_dependencies(${target} vx_builtin_uses)
endfunction()
