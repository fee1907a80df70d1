# Installs the files whose place depends on the final prefix, so it runs at install time (install(CODE)
# sets KALVO_PART, KALVO_SOURCE_DIR, KALVO_BINARY_DIR, KALVO_BINDIR and KALVO_TERMINAL_DATADIR first).
# Configuration belongs in /etc for a /usr prefix (the packages) and under the prefix for any other one,
# as GNUInstallDirs has it; a package build only learns its /usr prefix when CPack installs.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(KALVO_ETC "/etc")
else()
    set(KALVO_ETC "${CMAKE_INSTALL_PREFIX}/etc")
endif()

function(kalvo_full_path out path)
    if(IS_ABSOLUTE "${path}")
        set(${out} "${path}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
    endif()
endfunction()

if(KALVO_PART STREQUAL "terminal")
    set(config "${KALVO_ETC}/kalvo/terminal")
    file(INSTALL DESTINATION "${config}" TYPE FILE
         FILES "${KALVO_SOURCE_DIR}/data/MarrowParams.ini" "${KALVO_SOURCE_DIR}/data/Kalvoterminal40.ini")
    # The terminal reads its INI files from its program folder; there they are links to the copies an
    # administrator edits in the configuration folder. Relative, so an unpacked tree works anywhere.
    kalvo_full_path(home "${KALVO_TERMINAL_DATADIR}")
    foreach(name MarrowParams.ini Kalvoterminal40.ini)
        file(RELATIVE_PATH target "${home}" "${config}/${name}")
        set(link "$ENV{DESTDIR}${home}/${name}")
        message(STATUS "Installing: ${link} -> ${target}")
        file(MAKE_DIRECTORY "$ENV{DESTDIR}${home}")
        file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
    endforeach()
elseif(KALVO_PART STREQUAL "server")
    file(INSTALL DESTINATION "${KALVO_ETC}/kalvo" TYPE FILE
         FILES "${KALVO_SOURCE_DIR}/packaging/kalvo-server.conf")
    kalvo_full_path(KALVO_BIN "${KALVO_BINDIR}")
    set(unit "${KALVO_BINARY_DIR}/packaging/kalvo-server.service")
    configure_file("${KALVO_SOURCE_DIR}/packaging/kalvo-server.service.in" "${unit}" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE FILES "${unit}")
endif()
