#pragma once
// The unelevated half of the updater: checks the app that started it, starts
// the worker with administrator rights, reports `ready`, waits for the app to
// exit (or a cancel), lets the worker install, starts the app again and shows
// a failure in a message box.
#include <cstdint>
#include <string>
#include <string_view>

#include "update_platform.h"
#include "updater_options.h"

namespace pellbrook::updater {

inline constexpr std::uint32_t kWorkerReadyLimitMilliseconds = 180000;
inline constexpr std::uint32_t kAppExitLimitMilliseconds = 180000;
inline constexpr std::uint32_t kAppExitPollMilliseconds = 250;
// The worker's own limits (installer, backup, rollback) end well before this;
// a worker still running then is taken as hung.
inline constexpr std::uint32_t kWorkerFinishLimitMilliseconds = 60u * 60u * 1000u;

inline constexpr std::u16string_view kHandshakePrefix = u"Local\\PellbrookUpdate-";
inline constexpr std::u16string_view kReadyEventSuffix = u"-ready";
inline constexpr std::u16string_view kCommitEventSuffix = u"-commit";
inline constexpr std::u16string_view kEventOption = u"--event";
inline constexpr char16_t kUpdateMessageTitle[] = u"青岚题库更新";

// The base name followed by the suffix of one of the two events.
std::u16string handshakeEventName(const std::u16string& base, std::u16string_view suffix);

// "--worker --event <base>" and every option but --broker, values quoted.
std::u16string buildWorkerParameters(const std::u16string& eventBase, const UpdaterOptions& options);

// Whether a status state is one that a process writes as it ends.
bool isFinalUpdateState(std::string_view state);

// The process exit code: 0, 1, 2, or what the worker's outcome was.
int runUpdateBroker(const UpdaterOptions& options, UpdatePlatform& platform);

}  // namespace pellbrook::updater
