#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// The key_value row holding the current subject's id.
inline const QString kCurrentSubjectIdKey = QStringLiteral("currentSubjectId");

// The current subject: plain state that any code may set. It starts as the
// restored subject and starts over whenever that is computed again.
class CurrentSubjectNotifier : public QObject {
  Q_OBJECT
 public:
  explicit CurrentSubjectNotifier(std::optional<Subject> initial = std::nullopt) : subject_(std::move(initial)) {}
  const std::optional<Subject>& subject() const { return subject_; }
  void set(std::optional<Subject> subject);

 signals:
  void changed();

 private:
  std::optional<Subject> subject_;
};

// The status of the last subject selection.
class SubjectSelectionNotifier : public QObject {
  Q_OBJECT
 public:
  enum class Status { Done, InProgress, Failed };

  explicit SubjectSelectionNotifier(std::shared_ptr<state::Ref> ref) : ref_(std::move(ref)) {}
  Status status() const { return status_; }
  const QString& errorText() const { return error_; }

  // Makes `subject` current at once and stores its id (the write is not awaited).
  QCoro::Task<> selectSubject(Subject subject);

 signals:
  void changed();

 private:
  void setStatus(Status status, QString error = {});
  std::shared_ptr<state::Ref> ref_;
  Status status_ = Status::Done;
  QString error_;
};

QCoro::Task<std::optional<Subject>> restoreInitialSubject(state::Ref& ref);
QCoro::Task<std::vector<Subject>> loadAllSubjects(state::Ref& ref);

// The subject to start with: the stored one, else the first by orderNum (then
// stored), else none. Never fails: errors are logged and give none.
inline const state::FutureProvider<std::optional<Subject>> initialSubjectProvider(
    restoreInitialSubject, QStringLiteral("initialSubjectProvider"));

inline const state::NotifierProvider<CurrentSubjectNotifier> currentSubjectProvider(
    [](state::Ref& ref) {
      const auto initial = ref.watch(initialSubjectProvider);
      std::optional<Subject> subject;
      if (initial.hasData() && initial.valueOrNull()) subject = *initial.valueOrNull();
      return std::make_shared<CurrentSubjectNotifier>(std::move(subject));
    },
    QStringLiteral("currentSubjectProvider"));

// Every subject, ordered by orderNum.
inline const state::FutureProvider<std::vector<Subject>> allSubjectsProvider(loadAllSubjects,
                                                                             QStringLiteral("allSubjectsProvider"));

inline const state::NotifierProvider<SubjectSelectionNotifier> subjectSelectionProvider(
    [](state::Ref& ref) { return std::make_shared<SubjectSelectionNotifier>(ref.shared()); },
    QStringLiteral("subjectSelectionProvider"));

}  // namespace pellbrook
