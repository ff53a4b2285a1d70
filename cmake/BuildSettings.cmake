# Build settings: values that differ between a development and a release build,
# and secrets that must never be literals in the code. Override any of them with
# -D<NAME>=<value> when configuring.
set(PELLBROOK_API_BASE_URL "https://api.pellbrook.example.com/qlv4" CACHE STRING "API server base URL")
set(PELLBROOK_FILE_SERVER_ORIGIN "https://files.pellbrook.example.com" CACHE STRING "File server origin (agreement pages, update manifest)")
set(PELLBROOK_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Version shown to users")
set(PELLBROOK_BUILD_NUMBER "1" CACHE STRING "Build number")
set(PELLBROOK_MOCK_EXAM_HOST "exam.pellbrook.example.com" CACHE STRING "Host of the hosted mock-exam page")
set(PELLBROOK_ONLINE_PRACTICE_URL "https://practice.pellbrook.example.com/" CACHE STRING "Default page of the full-window online practice route")
set(PELLBROOK_VIDEO_CLOUD_APP_ID "1300000000" CACHE STRING "Application id of the video cloud player")
