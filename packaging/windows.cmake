# The Windows packages, made on Linux: an installer (NSIS, target lumivo_installer) and a
# portable zip (target lumivo_portable), both in the build folder. Included from the
# top-level CMakeLists.txt for the Windows build only.
#
# A plain NSIS script rather than CPack's NSIS generator: CPack's template has no place for
# the 64-bit Target and registry view, and writes entries of its own (components, PATH
# choices) that the uninstall test would then have to know about.
set(_lumivo_windows ${CMAKE_CURRENT_LIST_DIR}/windows)
set(LUMIVO_PUBLISHER "the Lumivo developers")
set(LUMIVO_COPYRIGHT "© 2026 ${LUMIVO_PUBLISHER}")
set(LUMIVO_ICON ${PROJECT_SOURCE_DIR}/ui/res/lumivo.ico)
set(LUMIVO_INSTALLER ${CMAKE_BINARY_DIR}/Lumivo-${PROJECT_VERSION}-setup.exe)
set(LUMIVO_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/Lumivo-${PROJECT_VERSION}-portable.zip)
# Both packages carry the same file: the program without its debugging information.
set(LUMIVO_PACKAGED_EXE ${CMAKE_BINARY_DIR}/packaging/Lumivo.exe)

add_custom_command(OUTPUT ${LUMIVO_PACKAGED_EXE}
  COMMAND ${CMAKE_STRIP} -o ${LUMIVO_PACKAGED_EXE} $<TARGET_FILE:Lumivo>
  DEPENDS Lumivo
  VERBATIM)

# The finish page's picture: Lumivo's icon on white, made from the icon's largest size.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LUMIVO_FINISH_BITMAP ${CMAKE_BINARY_DIR}/packaging/finish.bmp)
add_custom_command(OUTPUT ${LUMIVO_FINISH_BITMAP}
  COMMAND Python3::Interpreter ${_lumivo_windows}/make_finish_bitmap.py
          ${PROJECT_SOURCE_DIR}/ui/res/hicolor/256x256/lumivo.png ${LUMIVO_FINISH_BITMAP}
  DEPENDS ${_lumivo_windows}/make_finish_bitmap.py
          ${PROJECT_SOURCE_DIR}/ui/res/hicolor/256x256/lumivo.png
  VERBATIM)

find_program(LUMIVO_MAKENSIS makensis)
configure_file(${_lumivo_windows}/lumivo.nsi.in ${CMAKE_BINARY_DIR}/packaging/lumivo.nsi @ONLY)
if(LUMIVO_MAKENSIS)
  # The script is UTF-8 (the copyright sign); makensis would read it in the locale's
  # character set otherwise.
  add_custom_command(OUTPUT ${LUMIVO_INSTALLER}
    COMMAND ${LUMIVO_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${CMAKE_BINARY_DIR}/packaging/lumivo.nsi
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/lumivo.nsi ${_lumivo_windows}/lumivo.nsi.in
            ${LUMIVO_PACKAGED_EXE} ${LUMIVO_ICON} ${LUMIVO_FINISH_BITMAP}
    VERBATIM)
  add_custom_target(lumivo_installer ALL DEPENDS ${LUMIVO_INSTALLER})
else()
  add_custom_target(lumivo_installer
    COMMAND ${CMAKE_COMMAND} -E echo "makensis not found: install NSIS (Debian package nsis)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# The zip: the program, the sample roster and a text for Windows' Notepad (CRLF), at the
# top level of the archive, so "Extract All" gives a folder that holds them directly.
set(_portable ${CMAKE_BINARY_DIR}/packaging/portable)
configure_file(${_lumivo_windows}/README.txt.in ${_portable}/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${LUMIVO_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy ${LUMIVO_PACKAGED_EXE} ${_portable}/Lumivo.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/examples/roster.csv
          ${_portable}/examples/roster.csv
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LUMIVO_PORTABLE_ZIP}
  # A fixed time, so the same sources give the same zip.
  COMMAND ${CMAKE_COMMAND} -E tar cf ${LUMIVO_PORTABLE_ZIP} --format=zip
          "--mtime=2026-01-01 00:00:00 UTC" Lumivo.exe README.txt examples/roster.csv
  WORKING_DIRECTORY ${_portable}
  DEPENDS ${LUMIVO_PACKAGED_EXE} ${PROJECT_SOURCE_DIR}/examples/roster.csv
          ${_portable}/README.txt ${_lumivo_windows}/README.txt.in
  VERBATIM)
add_custom_target(lumivo_portable ALL DEPENDS ${LUMIVO_PORTABLE_ZIP})
