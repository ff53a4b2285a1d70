#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/mock_exam/mock_exam_service.h"

namespace pellbrook {

class SqliteDatabase;

// One question of a kept paper and how its options are shuffled on screen.
struct MockExamPaperSlot {
  QString questionId;
  quint32 optionSeed = 0;  // see mockExamOptionOrder; 0 shows them as stored
  bool operator==(const MockExamPaperSlot&) const = default;
};

// A mock exam not handed in yet, as the user database keeps it: the paper,
// every answer as it was given, and the time spent on it. It stays until the
// exam is handed in (or the user deletes it), so neither leaving the page nor
// a crash loses an answer.
struct MockExamDraft {
  QString examId;
  QString subjectId;
  std::vector<MockExamPaperSlot> paper;
  std::vector<MockExamChoice> answers;  // in the order first chosen
  QDateTime startTime;
  qint64 timeSpentSeconds = 0;
  QDateTime updateTime;  // set by the store

  // The answers to questions of the paper.
  int answeredCount() const;
};

// The kept mock exams, one row per user and exam id in `mock_exam_draft`.
// Without a database nothing is kept: `keep` throws and the readers find none.
class MockExamDraftStore {
 public:
  explicit MockExamDraftStore(std::shared_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

  bool available() const { return db_ != nullptr; }
  // Writes the whole exam in one statement: a crash leaves the earlier one or this.
  QCoro::Task<> keep(QString userId, MockExamDraft draft);
  QCoro::Task<std::optional<MockExamDraft>> find(QString userId, QString examId);
  // The user's kept exams of a subject, the latest start first. A row that
  // cannot be read is left where it is and logged.
  QCoro::Task<std::vector<MockExamDraft>> ofSubject(QString userId, QString subjectId);
  QCoro::Task<> remove(QString userId, QString examId);

 private:
  std::shared_ptr<SqliteDatabase> db_;
};

// The store on the user database; a database that cannot be opened gives a
// store that keeps nothing (logged).
extern const state::FutureProvider<std::shared_ptr<MockExamDraftStore>> mockExamDraftStoreProvider;

// Whose kept exams the session's user sees: the owner of the session's
// credentials, "" for a guest.
QString mockExamDraftOwner(state::Container& container);

// The signed-in user's kept exams of `subjectId`; none when they cannot be read (logged).
QCoro::Task<std::vector<MockExamDraft>> keptMockExams(state::Container& container, QString subjectId);
// Forgets one kept exam of the signed-in user.
QCoro::Task<> forgetKeptMockExam(state::Container& container, QString examId);

}  // namespace pellbrook
