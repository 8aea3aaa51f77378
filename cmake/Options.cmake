# Compile options shared by every target of the project.
set(VX_WARNINGS -Wall -Wextra)
# Warnings are errors in the project's own code when it is built with the
# compiler it is kept clean with (Debian 12's GCC 12), which is what CI,
# scripts/test and the landing build use; another compiler, or a newer GCC
# with new warnings, only warns unless VX_WERROR is turned on. Dependencies'
# headers come in as system headers and never trip it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(VX_WERROR_DEFAULT ON)
else()
  set(VX_WERROR_DEFAULT OFF)
endif()
option(VX_WERROR "Treat warnings in the project's own code as errors" ${VX_WERROR_DEFAULT})
if(VX_WERROR)
  list(APPEND VX_WARNINGS -Werror)
endif()
# Exact single- and double-precision results: no contraction into fused
# multiply-adds, no fast-math.
set(VX_FP_FLAGS -ffp-contract=off)
# The processors of this project's machines (Skylake server cores, with the
# microcode fix for their jump fault) cannot hold in the decoded-instruction
# cache a 32-byte block of code where a jump crosses or ends at the block's
# end: such a block is decoded afresh every time round a loop. Branchy hot
# loops (the event passes, the instance walks) ran a third slower or more
# depending only on where their jumps happened to fall. The assembler keeps
# jumps off those ends.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wa,-mbranches-within-32B-boundaries VX_HAS_JUMP_PADDING)
set(VX_CODE_FLAGS)
if(VX_HAS_JUMP_PADDING)
  set(VX_CODE_FLAGS -Wa,-mbranches-within-32B-boundaries)
endif()

if(VX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VX_FUZZ)
  # Coverage for libFuzzer in everything; the fuzz programs add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vx_apply_options target)
  target_compile_options(${target} PRIVATE ${VX_WARNINGS} ${VX_FP_FLAGS} ${VX_CODE_FLAGS})
endfunction()
