#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/state/state_holder.h"
#include "data/areas/past_papers/past_paper_filters.h"

namespace pellbrook {

class TestPaperServiceSqlite;

// The server's papers that the local question database holds, each under the
// local paper's id and question count; papers it lacks are left out.
QCoro::Task<PastPaperList> resolveLocallyAvailablePapers(QString subjectId, PastPaperList serverPapers,
                                                         std::shared_ptr<TestPaperServiceSqlite> papers);

// The past papers of the current subject that can be practised here, narrowed
// by the chosen type and year and sorted. Reloads in place when the subject
// or the owner of the session's data (userDataOwnerProvider) changes; the
// newest load wins.
class PastPapersNotifier : public QObject {
  Q_OBJECT
 public:
  using State = state::AsyncValue<PastPaperList>;

  explicit PastPapersNotifier(std::shared_ptr<state::Ref> ref);

  const State& state() const { return state_; }

  // Loads when nothing is loaded yet or when forced, then applies the filters.
  QCoro::Task<> loadPapers(bool forceReload = false);
  QCoro::Task<> refresh();
  // Publishes the loaded papers under the current filters.
  void applyFilters();
  // Draws another year for the random-year filter.
  QCoro::Task<> rerollRandomYear();
  void onUserChanged(std::optional<QString> previousUserId, std::optional<QString> nextUserId);

 signals:
  void changed();

 private:
  QCoro::Task<PastPaperList> fetchAvailablePapers(QString subjectId);
  void setState(State state);
  // After a subject change: a type filter the chip row no longer offers
  // ("论文" for a subject that is not advanced) goes back to "全部".
  void dropHiddenTypeFilter();
  bool mounted() const { return ref_->mounted(); }

  std::shared_ptr<state::Ref> ref_;
  PastPaperList allPapers_;
  int requestCounter_ = 0;
  State state_ = State::loading();
  std::optional<QString> userId_;
};

extern const state::NotifierProvider<PastPapersNotifier> pastPapersProvider;

// The filter choices; they outlive the past papers page.
extern const state::NotifierProvider<state::StateHolder<PaperTypeFilter>> selectedPaperTypeFilterProvider;
extern const state::NotifierProvider<state::StateHolder<PaperYearFilter>> selectedPaperYearFilterProvider;
// The year drawn for the random-year filter, none until one is drawn.
extern const state::NotifierProvider<state::StateHolder<std::optional<int>>> selectedRandomPaperYearProvider;
// Whether the current subject is an advanced one ("高级" in its name).
extern const state::Provider<bool> isAdvancedSubjectProvider;

}  // namespace pellbrook
