# What a desktop needs beside the program: its entry, AppStream data and icons. Included
# last from the top-level CMakeLists.txt.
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
