#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/provider.h"
#include "data/areas/attempts/attempts_service.h"
#include "data/models/practice_records.h"

namespace pellbrook {

// Which kind of item an attempt list belongs to; each kind has its own fetch policy.
enum class AttemptItemKind { chapter, knowledgePoint, paper };

// The item whose attempts are listed. Keys compare field by field, so two
// chapters that share a name but not an id keep separate lists.
struct AttemptListKey {
  AttemptItemKind kind = AttemptItemKind::chapter;
  QString subjectId;
  QString itemId;  // chapter, knowledge-point or paper id; may be empty for a paper
  QString name;    // the item's display name, which the server filters by

  bool operator==(const AttemptListKey&) const = default;
  size_t hash() const;
};

struct AttemptListState {
  std::vector<ExamRecord> exams;
  bool isLoading = true;
  std::optional<QString> error;
};

// The user's earlier attempts on one chapter, knowledge point or past paper,
// newest first, with deletion. Every operation records its outcome in the state
// and never throws.
class AttemptListNotifier : public QObject {
  Q_OBJECT
 public:
  AttemptListNotifier(AttemptListKey key, std::shared_ptr<AttemptsService> attempts);

  const AttemptListState& state() const { return state_; }
  const AttemptListKey& key() const { return key_; }

  // Paper lists run one load at a time: a call during a load joins it.
  QCoro::Task<> loadExams();
  // The same as loadExams; the pages call it on return from a practice.
  QCoro::Task<> refresh() { return loadExams(); }
  QCoro::Task<> deleteExam(QString examId);

  // Whether `record` is an attempt on the item: by id when both carry one, else by normalised name.
  static bool belongsToItem(const ExamRecord& record, const AttemptListKey& key);

 signals:
  void changed();

 private:
  QCoro::Task<> runLoad();
  QCoro::Task<std::vector<ExamRecord>> fetch();
  QCoro::Task<std::vector<ExamRecord>> fetchPaper();
  QCoro::Task<> refreshScores(std::vector<ExamRecord>& exams);
  void setState(AttemptListState state);

  AttemptListKey key_;
  std::shared_ptr<AttemptsService> attempts_;
  AttemptListState state_;
  struct SharedLoad;
  std::shared_ptr<SharedLoad> pendingLoad_;
};

extern const state::NotifierProviderFamily<AttemptListNotifier, AttemptListKey> attemptListProvider;

}  // namespace pellbrook
