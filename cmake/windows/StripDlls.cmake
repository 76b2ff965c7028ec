# SPDX-License-Identifier: MIT
# Run at install time, after the DLLs are in place: strips them as CPACK_STRIP_FILES (or
# `cmake --install --strip`) strips the programs. QUORVANE_STRIP is the toolchain's strip.
if(NOT CMAKE_INSTALL_DO_STRIP)
    return()
endif()
file(GLOB_RECURSE dlls "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
foreach(dll IN LISTS dlls)
    execute_process(COMMAND "${QUORVANE_STRIP}" --strip-unneeded "${dll}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
