// The updater's status.json from both sides. The input is read as a record by
// the app (any bytes may be in the file) and by the broker; and, as a status
// message, it is written by the updater and must come back through the app's
// strict reader as the same text.
#include "fuzz_target.h"

#include "platform.h"
#include "services/update/update_job_status.h"
#include "status_file.h"
#include "text_encoding.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(status_file)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Read as the file's content.
  (void)parseUpdateJobStatus(QByteArray(bytes.data(), qsizetype(bytes.size())));
  (void)updater::stateOfStatusRecord(bytes);
  (void)updater::fromUtf8(bytes);

  // Written as a failure's message, then read by the app.
  if (size > 16 * 1024) return 0;  // messages are short; the file's limit is 64 KB
  const std::string message = updater::platform::localTextToUtf8(bytes);
  PELLBROOK_FUZZ_CHECK(updater::isValidUtf8(message));
  const std::string record = updater::formatStatusRecord("failed", message, -7);
  PELLBROOK_FUZZ_CHECK(updater::stateOfStatusRecord(record) == "failed");
  const auto read = parseUpdateJobStatus(QByteArray::fromStdString(record));
  PELLBROOK_FUZZ_CHECK(read.has_value());
  PELLBROOK_FUZZ_CHECK(read->state == QLatin1String("failed"));
  std::string shown = message;  // control bytes become blanks on the way
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  PELLBROOK_FUZZ_CHECK(read->message == QString::fromStdString(shown));
  return 0;
}
