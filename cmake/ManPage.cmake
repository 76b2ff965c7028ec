# SPDX-License-Identifier: MIT
# Fills a manual page's source in (its version) and installs the page compressed, as
# distributions ship them, into the folder of its section: quorvane.1.in goes to man1.
function(quorvane_man_page source)
    # Windows has no manual pages.
    if(WIN32)
        return()
    endif()
    get_filename_component(page ${source} NAME_WLE)
    string(REGEX MATCH "[1-9]$" section ${page})
    set(folder ${PROJECT_BINARY_DIR}/man)
    configure_file(${source} ${folder}/${page} @ONLY)
    # No name or time stamp in the archive: the same page gives the same bytes.
    execute_process(COMMAND gzip -9nkf ${page} WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${folder}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
