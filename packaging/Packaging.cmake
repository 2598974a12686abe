# Desktop integration (menu entry, icon, AppStream metainfo) and the Debian
# package: `cpack -G DEB` after a build, which scripts/package runs.
set(KESTROVA_APP_ID example.kestrova.Kestrova)
# The day of the release named by PROJECT_VERSION; the metainfo lists it.
set(KESTROVA_RELEASE_DATE 2026-12-21)

configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrova.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${KESTROVA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/Kestrova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kestrova.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${KESTROVA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# kestrova-logger as a service: a unit for each user's own base folder, and one
# for the system that runs as the user kestrova on /var/lib/kestrova, which the
# maintainer scripts create.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/systemd/system/kestrova-logger.service DESTINATION lib/systemd/system)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/systemd/user/kestrova-logger.service DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR Orvi)
set(CPACK_PACKAGE_CONTACT "Orvi <support@kestrova.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Data logger for Modbus instruments")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrova polls Modbus slaves (RTU or ASCII over serial lines or TCP, and Modbus TCP),\n"
    "shows their values live in lists and charts, and logs every value to rolling text files.\n"
    "The package holds the program, the logger without windows kestrova-logger with its\n"
    "systemd units, the demo simulator kestrova-sim, the command-line exporter\n"
    "kestrova-export and the Quick Guide.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.kestrova.example/)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# dpkg-shlibdeps names the packages of the libraries the binaries link; Qt's
# X11 and offscreen platform plugins come with libqt6gui6, which is among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening the Quick Guide and the web address goes through the desktop's handlers.
# The maintainer scripts create the service's user with adduser.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")
include(CPack)
