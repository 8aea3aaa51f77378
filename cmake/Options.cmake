# Compile options shared by every target of the project.
set(VX_WARNINGS -Wall -Wextra)
# Exact single- and double-precision results: no contraction into fused
# multiply-adds, no fast-math.
set(VX_FP_FLAGS -ffp-contract=off)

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
  target_compile_options(${target} PRIVATE ${VX_WARNINGS} ${VX_FP_FLAGS})
endfunction()
