# The seed question bank: built at build time from the readable SQL under
# app/assets/seed/ and embedded in pellbrook_core as the resource
# ":/assets/pellbrook.db". Included from app/CMakeLists.txt.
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

set(PELLBROOK_SEED_SCHEMA ${PROJECT_SOURCE_DIR}/app/assets/seed/schema.sql CACHE INTERNAL "")
set(_seed_sql ${PELLBROOK_SEED_SCHEMA} ${PROJECT_SOURCE_DIR}/app/assets/seed/sample_bank.sql)
set(_seed_db ${CMAKE_CURRENT_BINARY_DIR}/assets/pellbrook.db)
add_custom_command(
  OUTPUT ${_seed_db}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/assets
  COMMAND pellbrook_seed_builder seed --key "${PELLBROOK_CONTENT_KEY}" --out ${_seed_db} ${_seed_sql}
  DEPENDS pellbrook_seed_builder ${_seed_sql}
  COMMENT "Building the seed question bank"
  VERBATIM)
set_source_files_properties(${_seed_db} PROPERTIES GENERATED TRUE)
qt_add_resources(pellbrook_core pellbrook_seed
  PREFIX "/assets"
  BASE ${CMAKE_CURRENT_BINARY_DIR}/assets
  FILES ${_seed_db})
