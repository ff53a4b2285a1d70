# Collects the sources of a folder tree so that a new feature folder needs no
# edit of a shared CMakeLists.txt. CONFIGURE_DEPENDS re-globs on every build.
function(pellbrook_glob out_var base_dir)
  set(options)
  set(multi PATTERNS EXCLUDE_REGEX)
  cmake_parse_arguments(G "${options}" "" "${multi}" ${ARGN})
  set(globs)
  foreach(p IN LISTS G_PATTERNS)
    list(APPEND globs "${base_dir}/${p}")
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${globs})
  foreach(rx IN LISTS G_EXCLUDE_REGEX)
    list(FILTER found EXCLUDE REGEX "${rx}")
  endforeach()
  list(SORT found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(pellbrook_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Compiles a target's sources in batches: each generated batch file includes
# `size` of them, so the headers they share are parsed once per batch instead
# of once per file. The batch files name the sources relative to `include_dir`
# (which joins the target's include path), so their text, the compiler's
# arguments after ccache's base-folder rewriting and __FILE__ are the same in
# every checkout and the objects hit the cache from any folder. (CMake's own
# UNITY_BUILD writes absolute paths.) The sources stay in the target as
# header-only files, so automoc still makes their .moc files. Files of a batch
# share one translation unit: helpers in their anonymous namespaces need
# distinct names. A size of 1 compiles file by file.
function(pellbrook_compile_in_batches target size include_dir)
  if(size LESS_EQUAL 1 OR NOT ARGN)
    target_sources(${target} PRIVATE ${ARGN})
    return()
  endif()
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  set(sources)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
  endforeach()
  list(LENGTH sources total)
  math(EXPR last "${total} - 1")
  set(batches)
  foreach(first RANGE 0 ${last} ${size})
    list(SUBLIST sources ${first} ${size} members)
    set(content "// Generated: compiles these files as one.\n")
    foreach(source IN LISTS members)
      file(RELATIVE_PATH rel ${include_dir} ${source})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    math(EXPR index "${first} / ${size}")
    set(batch ${batch_dir}/batch_${index}.cpp)
    # Written only when its text changes, so an unchanged batch is not rebuilt.
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    list(APPEND batches ${batch})
  endforeach()
  set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  # Included into a batch, a source counts as a header for GCC, which then
  # warns that a template instantiated with its anonymous-namespace types has
  # no linkage; the types stay inside the one translation unit all the same.
  set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  target_sources(${target} PRIVATE ${sources} ${batches})
  target_include_directories(${target} BEFORE PRIVATE ${include_dir})
endfunction()
