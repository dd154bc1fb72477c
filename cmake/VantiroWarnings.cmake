# Warning flags for every target of ours, applied per target.
function(vantiro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VANTIRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
