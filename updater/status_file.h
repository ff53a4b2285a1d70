#pragma once
// The status record through which the updater reports to the app:
// status.json in the job folder, always replaced whole.
#include <cstdint>
#include <string>
#include <string_view>

namespace pellbrook::updater {

// Backslash and double quote get a backslash; control bytes become a blank;
// every other byte (UTF-8 included) is copied.
std::string escapeJsonText(std::string_view text);

// {"state":"…","message":"…","exitCode":N} without a line end.
std::string formatStatusRecord(std::string_view state, std::string_view message, std::int32_t exitCode);

// Writes status.tmp and moves it over status.json, so a reader sees the old
// record or the new one. Fails with "Cannot write update status"; a temporary
// file that was not written completely is never moved.
void writeUpdateStatus(const std::u16string& jobDir, std::string_view state, std::string_view message,
                       std::int32_t exitCode);

// The failure text the broker shows: a fixed first line, the record as it
// stands (nothing when unreadable) and the job folder.
std::u16string readUpdateStatus(const std::u16string& jobDir);

// The `state` of the record as it stands; empty when there is none or it
// cannot be read.
std::string readUpdateState(const std::u16string& jobDir);

// The `state` a record's text begins with; empty when it does not begin
// like a record.
std::string stateOfStatusRecord(std::string_view record);

}  // namespace pellbrook::updater
