# Included right after the project's project() call by scripts/coverage.sh, in the
# instrumented build only: every executable the project defines, wherever it is defined,
# links flush.cpp, which writes the counters however the process ends.
add_library(lumivo_coverage_flush OBJECT ${CMAKE_CURRENT_LIST_DIR}/flush.cpp)
target_compile_definitions(lumivo_coverage_flush PRIVATE
                           LUMIVO_COVERAGE_DATA="${CMAKE_BINARY_DIR}")

function(lumivo_coverage_flush_executables folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:lumivo_coverage_flush>)
      target_link_options(${target} PRIVATE -Wl,--wrap=_Exit,--wrap=raise,--wrap=syscall)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    lumivo_coverage_flush_executables(${subfolder})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
               CALL lumivo_coverage_flush_executables ${CMAKE_SOURCE_DIR})
