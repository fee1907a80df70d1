# Installation and the two Debian packages: kalvo-terminal and kalvo-server.
#
#   <prefix>/bin                          kalvo-terminal, kalvo-server, kalvo-admin
#   <prefix>/share/kalvo/server           the feed formats (FEED.md) and a sample fixture feed
#   <prefix>/share/kalvo/terminal         the terminal's installed program folder: button images,
#                                         uninstall.ini (installed version), the data folder for logos,
#                                         links to the two INI files
#   /etc/kalvo/terminal                   MarrowParams.ini, Kalvoterminal40.ini (<prefix>/etc unless /usr)
#   /etc/kalvo/kalvo-server.conf          the service's options
#   <prefix>/lib/systemd/system           kalvo-server.service, running as the kalvo-server user with its
#                                         database in /var/lib/kalvo-server
#   <prefix>/share/applications, icons    the terminal's menu entry and icon
#
# The server compiles its schema and display texts in, so it installs nothing else.

set(KALVO_TERMINAL_DATADIR "${CMAKE_INSTALL_DATADIR}/kalvo/terminal")

install(TARGETS kalvo-terminal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT terminal)
# An installed terminal is updated through its package, so its install record names no update address.
file(WRITE "${CMAKE_BINARY_DIR}/packaging/uninstall.ini"
     "AppName=Kalvo388\nAppVersion=${PROJECT_VERSION}\nUpdateURL=\n")
install(FILES data/BtnBlank1.jpg data/BtnBlank2.jpg "${CMAKE_BINARY_DIR}/packaging/uninstall.ini"
        DESTINATION ${KALVO_TERMINAL_DATADIR} COMPONENT terminal)
install(DIRECTORY DESTINATION ${KALVO_TERMINAL_DATADIR}/data COMPONENT terminal)
install(FILES packaging/kalvo-terminal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT terminal)
install(FILES packaging/kalvo-terminal.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT terminal)

set(KALVO_INSTALL_VARIABLES "set(KALVO_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(KALVO_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
set(KALVO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(KALVO_TERMINAL_DATADIR \"${KALVO_TERMINAL_DATADIR}\")")
install(CODE "${KALVO_INSTALL_VARIABLES}
set(KALVO_PART terminal)
include(\"${CMAKE_SOURCE_DIR}/packaging/InstallSystemFiles.cmake\")" COMPONENT terminal)

if(TARGET kalvo-server)
    install(TARGETS kalvo-server kalvo-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES server/FEED.md server/feed/sample-fixtures.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/kalvo/server
            COMPONENT server)
    # Several server processes behind nginx: an example to copy into nginx's configuration.
    install(FILES packaging/nginx/kalvo-balancer.conf
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kalvo-server/examples COMPONENT server)
    install(CODE "${KALVO_INSTALL_VARIABLES}
set(KALVO_PART server)
include(\"${CMAKE_SOURCE_DIR}/packaging/InstallSystemFiles.cmake\")" COMPONENT server)
endif()

set(CPACK_PACKAGE_NAME kalvo)
set(CPACK_PACKAGE_VENDOR "Kalvo")
set(CPACK_PACKAGE_CONTACT "Kalvo developers <kalvo@example.org>" CACHE STRING "Maintainer of the packages")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
# Packages install into /usr with their configuration in /etc; DESTDIR lets the install step see the
# final prefix (InstallSystemFiles.cmake).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL terminal)
if(TARGET kalvo-server)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(KALVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KALVO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    message(STATUS "dpkg-shlibdeps not found: the packages will name only their fixed dependencies")
endif()

set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME kalvo-terminal)
set(CPACK_COMPONENT_TERMINAL_DESCRIPTION "Kalvo betting-shop counter terminal
The counter terminal of a betting shop: coupons from fixtures and odds, bets and their receipts,
payouts of winning bets, client account deposits, payouts and reports, fixture lists and computer
generated bets, all against a Kalvo betting server.")
# Qt's window system plugins are only recommended by its libraries; without them no window opens.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/debian/terminal/conffiles")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kalvo-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Kalvo reference betting server
Answers every request of the Kalvo counter terminal and serves its web pages and the trader pages,
keeping shops, terminals, fixtures, bets and money movements in SQLite. Runs as a systemd service
under its own user with its database in /var/lib/kalvo-server. kalvo-admin sets up shops, counters,
operators and traders and imports fixtures, prices and results from feed files.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/packaging/debian/server/postinst;${CMAKE_SOURCE_DIR}/packaging/debian/server/prerm"
    "${CMAKE_SOURCE_DIR}/packaging/debian/server/postrm;${CMAKE_SOURCE_DIR}/packaging/debian/server/conffiles")

include(CPack)
