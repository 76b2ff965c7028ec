# SPDX-License-Identifier: MIT
# The warnings our own targets compile with, in the compiler's own terms; third-party code and
# a game project that takes the reader keep theirs.
function(quorvane_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE
            $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic>
            $<$<CXX_COMPILER_ID:MSVC>:/W4>)
    endforeach()
endfunction()
