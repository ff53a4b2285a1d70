# Build settings: values that differ between a development and a release build,
# and secrets that must never be literals in the code. Override any of them with
# -D<NAME>=<value> when configuring.
set(PELLBROOK_API_BASE_URL "https://api.pellbrook.example.com/qlv4" CACHE STRING "API server base URL")
set(PELLBROOK_FILE_SERVER_HOST "files.pellbrook.example.com" CACHE STRING "File server host name (web pages, update manifest and installers)")
set(PELLBROOK_FILE_SERVER_ORIGIN "https://${PELLBROOK_FILE_SERVER_HOST}" CACHE STRING "File server origin (agreement pages)")
set(PELLBROOK_UPDATE_MANIFEST_PATH "/qlfiles/desktop/windows/x64/latest.json" CACHE STRING "Path of the update manifest on the file server")
set(PELLBROOK_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Version shown to users")
set(PELLBROOK_BUILD_NUMBER "1" CACHE STRING "Build number")
set(PELLBROOK_MOCK_EXAM_HOST "exam.pellbrook.example.com" CACHE STRING "Host of the legacy mock-exam web app (the home entry's address); the hosted mock-exam page lives on the file server")
set(PELLBROOK_ONLINE_PRACTICE_URL "https://practice.pellbrook.example.com/" CACHE STRING "Default page of the full-window online practice route")
set(PELLBROOK_VIDEO_CLOUD_APP_ID "1300000000" CACHE STRING "Application id of the video cloud player")
set(PELLBROOK_VIDEO_PLAYER_ASSET_BASE "https://imgcache.qq.com" CACHE STRING "Origin the video cloud player's stylesheet and scripts load from (no trailing \"/\")")
set(PELLBROOK_INIT_DATA_SEGMENT "app-config" CACHE STRING "Last path segment of the start-up data endpoint (/v1/init/<segment>)")
set(PELLBROOK_TUTORIAL_BASE_URL "https://tutorial.pellbrook.example.com/" CACHE STRING "Base address of the chapter tutorial pages (ends in \"/\")")
set(PELLBROOK_WECHAT_APP_ID "wx5f1c2d3e4a6b7c80" CACHE STRING "WeChat Open Platform app id used when the server sends no WeChat configuration")
set(PELLBROOK_CUSTOMER_SERVICE_URL "${PELLBROOK_FILE_SERVER_ORIGIN}/web-unified/questions/list/index.html" CACHE STRING "Customer-service page (account deletion requests)")
set(PELLBROOK_CLOUD_DISK_WEB_URL "https://pan.baidu.com/" CACHE STRING "Web home of the cloud-disk service (market, when its client is missing)")
set(PELLBROOK_APP_DOWNLOAD_URL "${PELLBROOK_FILE_SERVER_ORIGIN}/ql/appDownload.html" CACHE STRING "Page of the app's other editions (profile page)")
set(PELLBROOK_REVIEW_PAGE_URL "https://appgallery.pellbrook.example.com/app/pellbrook" CACHE STRING "The app's page on an app-market web site, where users write a review (help hub)")
set(PELLBROOK_DOUYIN_PROFILE_URL "https://www.douyin.com/user/pellbrook-example" CACHE STRING "The maker's profile page on the Douyin web site (help hub)")
set(PELLBROOK_EXAM_AUTHORITY_ORIGIN "https://certificates.exam-authority.example.cn" CACHE STRING "Origin of the exam authority's web site (certificate query)")
# Shown as a hint on the change-password page; the account server gives it to
# accounts created by WeChat sign-in.
set(PELLBROOK_WECHAT_DEFAULT_PASSWORD "482915" CACHE STRING "Default password of accounts created by WeChat sign-in")
# Run-time overrides of the base URL come from PELLBROOK_API_BASE_URL in the
# environment; this one is fixed into a build (empty in the shipped build).
set(PELLBROOK_API_CONFIGURED_BASE_URL "" CACHE STRING "Base URL that replaces the built-in default (empty: the default)")
# Development builds may run the hosted mock exam against the dev server: the
# mock-exam client accepts http://127.0.0.1:<port>, the exam page's address comes
# from PELLBROOK_MOCK_EXAM_ENTRY_URL and the page probe trusts the certificate in
# PELLBROOK_MOCK_EXAM_CA_FILE as a CA. Release builds leave it off.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(_dev_mock_exam OFF)
else()
  set(_dev_mock_exam ON)
endif()
set(PELLBROOK_DEV_MOCK_EXAM ${_dev_mock_exam} CACHE BOOL "Let the hosted mock exam run against a local dev server (development builds)")
if(PELLBROOK_DEV_MOCK_EXAM)
  set(PELLBROOK_DEV_MOCK_EXAM_VALUE true)
else()
  set(PELLBROOK_DEV_MOCK_EXAM_VALUE false)
endif()
# Shared secrets with the API server and the question data. They must equal the
# server's values; release builds pass their own with -D.
set(PELLBROOK_TRANSPORT_KEY "7c0e52d9f14b36a8e2d05c9b71f3a6e4" CACHE STRING "AES-256-GCM key of request and reply bodies (32 ASCII characters)")
set(PELLBROOK_CONTENT_KEY "9B2E61AD47C05F83" CACHE STRING "AES-128 key of the enciphered question analyses (16 ASCII characters)")
set(PELLBROOK_SIGNATURE_SALT "604217385" CACHE STRING "Salt of the upload signature (nine decimal digits)")
foreach(_setting IN ITEMS TRANSPORT_KEY:32 CONTENT_KEY:16 SIGNATURE_SALT:9)
  string(REPLACE ":" ";" _pair ${_setting})
  list(GET _pair 0 _name)
  list(GET _pair 1 _len)
  string(LENGTH "${PELLBROOK_${_name}}" _actual)
  if(NOT _actual EQUAL _len)
    message(FATAL_ERROR "PELLBROOK_${_name} must have ${_len} characters")
  endif()
endforeach()
