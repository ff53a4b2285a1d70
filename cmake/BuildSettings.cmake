# Build settings: values that differ between a development and a release build,
# and secrets that must never be literals in the code. Override any of them with
# -D<NAME>=<value> when configuring.
set(PELLBROOK_API_BASE_URL "https://api.pellbrook.example.com/qlv4" CACHE STRING "API server base URL")
set(PELLBROOK_FILE_SERVER_HOST "files.pellbrook.example.com" CACHE STRING "File server host name (web pages, update manifest and installers)")
set(PELLBROOK_FILE_SERVER_ORIGIN "https://${PELLBROOK_FILE_SERVER_HOST}" CACHE STRING "File server origin (agreement pages)")
set(PELLBROOK_UPDATE_MANIFEST_PATH "/qlfiles/desktop/windows/x64/latest.json" CACHE STRING "Path of the update manifest on the file server")
set(PELLBROOK_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Version shown to users")
set(PELLBROOK_BUILD_NUMBER "1" CACHE STRING "Build number")
