# What a desktop needs beside the program (its entry, AppStream data and icons), and the
# Debian package that carries them. Included last from the top-level CMakeLists.txt.
include(GNUInstallDirs)

set(LUMIVO_APP_ID org.lumivo.Lumivo)
set(_lumivo_packaging ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${_lumivo_packaging}/${LUMIVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_lumivo_packaging}/${LUMIVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons are drawn once, in ui/res; the desktop looks them up by the application's id.
foreach(size 16 24 32 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/res/hicolor/${size}x${size}/lumivo.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LUMIVO_APP_ID}.png)
endforeach()

if(LUMIVO_TESTS)
  # Installs into the build tree and validates the result; 77 means a validator is missing.
  add_test(NAME Packaging.InstallValidates
           COMMAND bash ${_lumivo_packaging}/check-install.sh ${CMAKE_BINARY_DIR}
                   ${LUMIVO_APP_ID})
  set_tests_properties(Packaging.InstallValidates PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lumivo developers")
set(CPACK_PACKAGE_CONTACT "The Lumivo developers <developers@lumivo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw prize winners from a roster of participants")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumivo draws prize winners at an event. Pick a roster file of participants (comma-separated, UTF-8 or UTF-16), press start, and the readout spins through the names until you press stop: the participant on show wins, joins the list of winners and leaves the pool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumivo.example.org/")
# The toolkit's libraries and its Wayland platform plugin (a desktop may have no X), the
# fonts the window is laid out with (Latin and Chinese names), and the C and C++ run-time at
# the versions dpkg-shlibdeps finds for a Debian 12 build. Declared by hand so the list
# reads once, without the duplicates shlibdeps would add.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-wayland, libstdc++6 (>= 11), libgcc-s1 (>= 3.0), libc6 (>= 2.34), fonts-liberation2, fonts-wqy-microhei")
# Names may hold emoji, which the fonts above do not draw.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
