# The seed question bank: built at build time from the readable SQL under
# app/assets/seed/ into the data folder, <datadir>/pellbrook/pellbrook.db. The
# build tree mirrors the install layout (bin/ beside share/), so the app, the
# dev server and the tests find it beside their executables as an installed
# app does (install_layout.h). Included from app/CMakeLists.txt.
# The analyses are enciphered with PELLBROOK_CONTENT_KEY (cmake/BuildSettings.cmake).

set(_seed_tools ${PROJECT_SOURCE_DIR}/tools/seed_builder)
add_library(pellbrook_seed_tools STATIC ${_seed_tools}/seed_bank_builder.cpp ${_seed_tools}/seed_bank_builder.h)
target_include_directories(pellbrook_seed_tools PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(pellbrook_seed_tools PUBLIC Qt6::Core SQLite::SQLite3 OpenSSL::Crypto)
set_target_properties(pellbrook_seed_tools PROPERTIES AUTOMOC OFF)
pellbrook_warnings(pellbrook_seed_tools)

add_executable(pellbrook_seed_builder ${_seed_tools}/main.cpp)
target_link_libraries(pellbrook_seed_builder PRIVATE pellbrook_seed_tools)
set_target_properties(pellbrook_seed_builder PROPERTIES AUTOMOC OFF)

# Every executable of the build sits one folder below the build root (bin/,
# tests/, bench/), and the installed one in CMAKE_INSTALL_BINDIR: the data
# folder is found from there.
file(RELATIVE_PATH _data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/pellbrook)
set(PELLBROOK_DATA_FROM_BINDIR ${_data_from_bin} CACHE INTERNAL "")
cmake_path(ABSOLUTE_PATH _data_from_bin BASE_DIRECTORY ${PROJECT_BINARY_DIR}/bin NORMALIZE
  OUTPUT_VARIABLE _build_data_dir)
set(PELLBROOK_BUILD_DATA_DIR ${_build_data_dir} CACHE INTERNAL "")

set(PELLBROOK_SEED_SCHEMA ${PROJECT_SOURCE_DIR}/app/assets/seed/schema.sql CACHE INTERNAL "")
set(_seed_sql ${PELLBROOK_SEED_SCHEMA} ${PROJECT_SOURCE_DIR}/app/assets/seed/sample_bank.sql)
set(_seed_db ${PELLBROOK_BUILD_DATA_DIR}/pellbrook.db)
set(PELLBROOK_SEED_DATABASE ${_seed_db} CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${_seed_db}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLBROOK_BUILD_DATA_DIR}
  COMMAND pellbrook_seed_builder seed --key "${PELLBROOK_CONTENT_KEY}" --out ${_seed_db} ${_seed_sql}
  DEPENDS pellbrook_seed_builder ${_seed_sql}
  COMMENT "Building the seed question bank"
  VERBATIM)
add_custom_target(pellbrook_seed_database ALL DEPENDS ${_seed_db})
# Whatever links the core may prepare a question bank at run time.
add_dependencies(pellbrook_core pellbrook_seed_database)
