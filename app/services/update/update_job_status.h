#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pellbrook {

// One record of the updater's status.json in a job folder.
struct UpdateJobStatus {
  QString state;    // "" when the record has no text `state`
  QString message;  // "" when the record has no text `message`
};

// Reads a record as the updater writes it: one JSON object. None when the
// bytes are not one (within the status file's limits). Bytes that are not
// UTF-8 (an older updater on a Chinese Windows wrote its system texts in the
// ANSI code page) still give the state: each broken sequence becomes U+FFFD.
std::optional<UpdateJobStatus> parseUpdateJobStatus(const QByteArray& bytes);

enum class JobStatusRead { Missing, Unreadable, Malformed, Read };

// Reads "<jobDirectory>/status.json" (at most the status file's size limit);
// `status` is set only for Read. Unreadable: the file exists but cannot be
// opened right now (the updater may be replacing it).
JobStatusRead readUpdateJobStatus(const QString& jobDirectory, UpdateJobStatus& status);

}  // namespace pellbrook
