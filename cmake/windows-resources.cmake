# The Windows program's resources (app/lumivo.rc): the icon, the background bitmap, the
# version information from the project's version, the manifest, and the dialog templates and
# string table written from the one table both builds use (ui/resources.cpp), by
# cmake/rc-from-table.cpp built for the build machine. For the Win32 build:
#   include(${PROJECT_SOURCE_DIR}/cmake/windows-resources.cmake)
#   lumivo_windows_resources(Lumivo)
set(_lumivo_resources_cmake ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(_lumivo_resources_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The table's templates and strings as resource script: the writer is compiled with the build
# machine's compiler (a cross build's own cannot run here) with the table's source, and run.
function(lumivo_table_script script)
  set(root ${_lumivo_resources_root})
  set(writer ${script}.writer)
  if(CMAKE_CROSSCOMPILING)
    find_program(LUMIVO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    set(compiler ${LUMIVO_HOST_CXX})
  else()
    set(compiler ${CMAKE_CXX_COMPILER})
  endif()
  add_custom_command(OUTPUT ${script}
    COMMAND ${compiler} -std=c++20 -I${root} -o ${writer}
            ${_lumivo_resources_cmake}/rc-from-table.cpp ${root}/ui/resources.cpp
    COMMAND ${writer} > ${script}
    DEPENDS ${_lumivo_resources_cmake}/rc-from-table.cpp ${root}/ui/resources.cpp
            ${root}/ui/resource.h ${root}/platform/ui/dialog.h ${root}/platform/core/string_table.h
    COMMENT "Writing the dialog templates and string table for the resource compiler"
    VERBATIM)
endfunction()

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
  lumivo_table_script(${out}/lumivo-table.rch)
  target_sources(${target} PRIVATE ${root}/app/lumivo.rc ${out}/background.bmp
                                   ${out}/lumivo-table.rch)
  # windres reads the files the script names without telling the build about them.
  set_source_files_properties(${root}/app/lumivo.rc PROPERTIES
    INCLUDE_DIRECTORIES "${out};${root}"
    OBJECT_DEPENDS
      "${out}/background.bmp;${out}/lumivo-table.rch;${out}/lumivo_version.h;${root}/ui/res/lumivo.ico;${root}/app/lumivo.manifest")
endfunction()
