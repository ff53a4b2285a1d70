#pragma once

#include <QString>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/state/provider.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/attempts/stats_api_service.h"
#include "data/areas/attempts/attempt_records.h"

namespace pellbrook {

// The user's attempts ("exams" on the server): the history of a subject and
// of one chapter, knowledge point, paper or AI set, one attempt read back,
// and the practice record a session keeps (created, its position saved,
// deleted). A refusal throws ServiceError in the
// server's words, else in the fallback each call names; a failed request
// throws as the client threw it. (Answers go through the answer outbox.)
class AttemptsService {
 public:
  AttemptsService(std::shared_ptr<ExamApiService> exams, std::shared_ptr<StatsApiService> stats)
      : exams_(std::move(exams)), stats_(std::move(stats)) {}

  // --- lists ---
  // The subject's latest attempts (at most 50), newest first ("获取练题记录失败",
  // "练题记录格式错误").
  QCoro::Task<std::vector<PracticeAttempt>> subjectAttempts(QString subjectId);
  // The same list as records, in the server's order. Never fails: a refusal
  // or a failure is no attempts (each logged).
  QCoro::Task<std::vector<ExamRecord>> subjectAttemptRecords(QString subjectId);
  // The subject's answer totals (`totalAnswers`, `rightCount`): the statistics'
  // data as an object, {} when it is none ("获取练题统计失败").
  QCoro::Task<Json> answerTotals(QString subjectId);
  // The subject's attempts of one kind ("chapter", "kp", "paper", "ai") as the
  // server filters them, read by `reading` ("获取练习记录失败").
  QCoro::Task<std::vector<ExamRecord>> attemptRecordsOfKind(QString subjectId, QString kind,
                                                            StatsApiService::HistoryFilter filter,
                                                            RecordListReading reading);
  // The same list as attempts, newest first; `what` names it in the errors
  // (readPracticeAttempts).
  QCoro::Task<std::vector<PracticeAttempt>> attemptsOfKind(QString subjectId, QString kind, QString what);

  // --- one attempt ---
  // The attempt as the server reads it back: its record (`exam`) and the
  // answers given (`answers`), beside `success` in a flat reply. Refused: in
  // `refusedText` when the server gives no words.
  QCoro::Task<Json> attemptDetail(QString examId, QString refusedText);
  // How many answers the attempt holds (no fallback words; AppError when its
  // `answers` is there but not a list).
  QCoro::Task<qsizetype> answerCount(QString examId);
  // Creates the practice record `record` describes ("练题记录创建失败").
  QCoro::Task<> createAttempt(Json record);
  // Saves the position reached (the record's progress text). The answer is not
  // read: a save that did not take is covered by the next.
  QCoro::Task<> saveProgress(QString examId, QString progress);
  // Deletes the attempt; the server's answer is logged ("删除失败").
  QCoro::Task<> deleteAttempt(QString examId);

 private:
  std::shared_ptr<ExamApiService> exams_;
  std::shared_ptr<StatsApiService> stats_;
};

// Built over the shared client's exam and statistics services.
extern const state::Provider<std::shared_ptr<AttemptsService>> attemptsServiceProvider;

}  // namespace pellbrook
