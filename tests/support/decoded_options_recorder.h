#pragma once

#include <QStringList>

#include <mutex>

#include "data/storage/question_bank/answer_service_sqlite.h"

namespace pellbrook::test {

// Hears, while it lives, the id of every question whose options are decoded
// (on any thread), and stops listening when it goes.
class DecodedOptionsRecorder {
 public:
  DecodedOptionsRecorder() {
    AnswerServiceSqlite::setDecodingProbeForTesting([this](const QString& id) {
      std::lock_guard lock(mutex_);
      ids_ << id;
    });
  }
  ~DecodedOptionsRecorder() { AnswerServiceSqlite::setDecodingProbeForTesting(nullptr); }
  DecodedOptionsRecorder(const DecodedOptionsRecorder&) = delete;
  DecodedOptionsRecorder& operator=(const DecodedOptionsRecorder&) = delete;

  // The ids heard so far, sorted.
  QStringList sortedIds() const {
    std::lock_guard lock(mutex_);
    QStringList ids = ids_;
    ids.sort();
    return ids;
  }

 private:
  mutable std::mutex mutex_;
  QStringList ids_;
};

}  // namespace pellbrook::test
