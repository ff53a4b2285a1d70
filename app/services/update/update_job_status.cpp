/*
 * Turns the status.json of a job folder into a state and a message, and tells a file that is
 * absent, cannot be opened or has bad content apart from a good one.
 */
#include "services/update/update_job_status.h"

#include <QDir>
#include <QFile>

#include "core/json/json_input.h"

namespace pellbrook {
namespace {

// A missing key and a value of another type both give an empty text, so a bad message does not
// cost the caller the state.
QString textField(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

std::optional<UpdateJobStatus> parseUpdateJobStatus(const QByteArray& bytes) {
  const QByteArray text = bytes.isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
  const auto record = tryParseJson(std::string_view(text.constData(), std::size_t(text.size())),
                                   json_limits::kStatusFile);
  if (!record || !record->is_object()) return std::nullopt;
  return UpdateJobStatus{textField(*record, "state"), textField(*record, "message")};
}

JobStatusRead readUpdateJobStatus(const QString& jobDirectory, UpdateJobStatus& status) {
  QFile file(QDir(jobDirectory).filePath(QStringLiteral("status.json")));
  if (!file.exists()) return JobStatusRead::Missing;
  if (!file.open(QIODevice::ReadOnly)) return JobStatusRead::Unreadable;
  // One byte beyond the limit is enough to refuse the file.
  const QByteArray bytes = file.read(qint64(json_limits::kStatusFile.maxBytes) + 1);
  // An empty file passes both checks above and ends as Malformed, not as Missing.
  const auto parsed = parseUpdateJobStatus(bytes);
  if (!parsed) return JobStatusRead::Malformed;
  status = *parsed;
  return JobStatusRead::Read;
}

}  // namespace pellbrook
