# Release builds on Linux link the functions that a start runs up to the idle
# start page next to each other, then the compiled QML it loads and the other
# read-only data it reads (moc tables, resource trees, type names), each in the
# order of the list (app/startup_symbols.txt, written by
# scripts/startup_symbol_order.py), so the start touches fewer pages of the
# executable. The kernel maps a file's pages 64 KB at a time around each page
# read, so a few bytes read among unread data cost that much memory. Needs each
# function and each object in a section of its own, and lld's ordering by
# symbol; without the list or lld the build links as before.
#
# A start without a network throws on every request, and each throw reads the
# unwind records and exception tables of the functions it passes. Those are
# put in the same order: the tables (one section per function) by a linker
# script made from the list, as are the functions' switch tables, the records
# (which lld writes in the order of its input files) by
# scripts/sort_unwind_frames.py after the link.
#
# An lld from 15 on, with glibc 2.36 or later, also packs the executable's
# relative relocations (`-z pack-relative-relocs`): the loader reads some
# 140 KB of them instead of 520 KB. GCC runs the first "ld.lld" it finds, so
# the chosen lld is offered under that name from a folder of its own.
set(PELLBROOK_STARTUP_SYMBOLS ${PROJECT_SOURCE_DIR}/app/startup_symbols.txt)
set(PELLBROOK_ORDER_STARTUP_CODE OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND EXISTS ${PELLBROOK_STARTUP_SYMBOLS})
  find_program(PELLBROOK_LLD NAMES ld.lld-16 ld.lld)
  if(PELLBROOK_LLD)
    set(PELLBROOK_ORDER_STARTUP_CODE ON)
    # Every target of the calling folder, generated QML code included.
    add_compile_options(-ffunction-sections -fdata-sections)
    set(PELLBROOK_LLD_FOLDER ${CMAKE_BINARY_DIR}/startup_linker)
    file(MAKE_DIRECTORY ${PELLBROOK_LLD_FOLDER})
    file(CREATE_LINK ${PELLBROOK_LLD} ${PELLBROOK_LLD_FOLDER}/ld.lld SYMBOLIC)
    execute_process(COMMAND ${PELLBROOK_LLD} --version OUTPUT_VARIABLE lld_version)
    execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE libc_version ERROR_QUIET)
    set(PELLBROOK_PACK_RELATIVE_RELOCS OFF)
    if(lld_version MATCHES "LLD ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 15
       AND libc_version MATCHES "glibc ([0-9.]+)" AND CMAKE_MATCH_1 VERSION_GREATER_EQUAL 2.36)
      set(PELLBROOK_PACK_RELATIVE_RELOCS ON)
    endif()
  else()
    message(STATUS "ld.lld not found: the start-up's code is linked unordered")
  endif()
endif()

# What lld's ordering by symbol cannot reach: a listed function's switch
# tables (a section named after it, with no symbol of its own) and its
# exception table, in the list's order, ahead of the others; then the string
# literals and constants, which the linker merges into one piece each and
# which every start reads, ahead of the rest of the read-only data.
function(pellbrook_write_startup_section_order script)
  file(STRINGS ${PELLBROOK_STARTUP_SYMBOLS} symbols)
  set(switch_tables "")
  set(exception_tables "")
  foreach(symbol IN LISTS symbols)
    # The functions come first; the data after the comment line has neither.
    if(symbol MATCHES "^#")
      break()
    endif()
    # A function's cold part shares its tables.
    if(symbol MATCHES "^[A-Za-z_][A-Za-z0-9_.]*$" AND NOT symbol MATCHES "\\.cold$")
      string(APPEND switch_tables "    *(.rodata.${symbol})\n")
      string(APPEND exception_tables "    *(.gcc_except_table.${symbol})\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT
"/* Made by cmake/StartupCodeOrder.cmake from app/startup_symbols.txt. */
SECTIONS {
  .rodata : {
${switch_tables}    *(.rodata.str1.* .rodata.str2.* .rodata.str4.* .rodata.cst*)
    *(.rodata .rodata.*)
  }
  .gcc_except_table : {
${exception_tables}    *(.gcc_except_table .gcc_except_table.*)
  }
} INSERT BEFORE .eh_frame_hdr;
")
endfunction()

function(pellbrook_order_startup_code target)
  if(PELLBROOK_ORDER_STARTUP_CODE)
    set(section_order ${CMAKE_CURRENT_BINARY_DIR}/${target}_section_order.ld)
    pellbrook_write_startup_section_order(${section_order})
    target_link_options(${target} PRIVATE -fuse-ld=lld -B${PELLBROOK_LLD_FOLDER}/
      LINKER:--symbol-ordering-file=${PELLBROOK_STARTUP_SYMBOLS}
      # Names that later changes removed or inlined are skipped.
      LINKER:--no-warn-symbol-ordering
      LINKER:-T,${section_order})
    if(PELLBROOK_PACK_RELATIVE_RELOCS)
      target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PELLBROOK_STARTUP_SYMBOLS} ${section_order})
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/sort_unwind_frames.py $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
