# The Windows program's resources (app/lumivo.rc): the icon, the background bitmap, the
# version information from the project's version, and the manifest. For the Win32 build:
#   include(${PROJECT_SOURCE_DIR}/cmake/windows-resources.cmake)
#   lumivo_windows_resources(Lumivo)
set(_lumivo_resources_cmake ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(_lumivo_resources_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(lumivo_windows_resources target)
  set(root ${_lumivo_resources_root})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  configure_file(${root}/app/lumivo_version.h.in ${out}/lumivo_version.h @ONLY)
  # The bitmap is kept as the packed DIB the other platforms embed; windres wants a .bmp.
  add_custom_command(OUTPUT ${out}/background.bmp
    COMMAND ${CMAKE_COMMAND} -DIN=${root}/ui/res/background.dib -DOUT=${out}/background.bmp
            -P ${_lumivo_resources_cmake}/dib-to-bmp.cmake
    DEPENDS ${root}/ui/res/background.dib ${_lumivo_resources_cmake}/dib-to-bmp.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${root}/app/lumivo.rc ${out}/background.bmp)
  # windres reads the files the script names without telling the build about them.
  set_source_files_properties(${root}/app/lumivo.rc PROPERTIES
    INCLUDE_DIRECTORIES "${out};${root}"
    OBJECT_DEPENDS
      "${out}/background.bmp;${out}/lumivo_version.h;${root}/ui/res/lumivo.ico;${root}/app/lumivo.manifest")
endfunction()
