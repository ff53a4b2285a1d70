# Release builds on Linux link the functions that a start runs up to the idle
# start page next to each other, and the compiled QML it loads next to each
# other (app/startup_symbols.txt, written by scripts/startup_symbol_order.py),
# so the start touches fewer pages of the executable. Needs each function in a
# section of its own (each QML file's compiled form is a file of its own
# already) and lld's ordering by symbol; without the list or lld the build
# links as before.
set(PELLBROOK_STARTUP_SYMBOLS ${PROJECT_SOURCE_DIR}/app/startup_symbols.txt)
set(PELLBROOK_ORDER_STARTUP_CODE OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND EXISTS ${PELLBROOK_STARTUP_SYMBOLS})
  find_program(PELLBROOK_LLD ld.lld)
  if(PELLBROOK_LLD)
    set(PELLBROOK_ORDER_STARTUP_CODE ON)
    # Every target of the calling folder, generated QML code included.
    add_compile_options(-ffunction-sections)
  else()
    message(STATUS "ld.lld not found: the start-up's code is linked unordered")
  endif()
endif()

function(pellbrook_order_startup_code target)
  if(PELLBROOK_ORDER_STARTUP_CODE)
    target_link_options(${target} PRIVATE -fuse-ld=lld
      LINKER:--symbol-ordering-file=${PELLBROOK_STARTUP_SYMBOLS}
      # Names that later changes removed or inlined are skipped.
      LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PELLBROOK_STARTUP_SYMBOLS})
  endif()
endfunction()
