/*
 * Marks everything that counts the user's answers as out of date, across the home page, wrong
 * answers, chapters, knowledge points, practice history and past papers. Most are invalidated,
 * while the paper list is refreshed through its own object.
 */
#include "data/areas/attempts/answer_figures.h"

#include "core/async/launch.h"
#include "core/state/container.h"
#include "data/areas/attempts/attempts_providers.h"
#include "data/areas/catalogue/catalogue_providers.h"
#include "data/areas/home_stats/home_stats_providers.h"
#include "data/areas/knowledge_points/knowledge_points_providers.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "data/areas/wrong_answers/wrong_answers_providers.h"

namespace pellbrook {

void invalidateAnswerFigures(state::Container& container) {
  // A call that comes after the container was disposed does nothing.
  if (container.isDisposed()) return;
  invalidateHomeAnswerCounts(container);
  invalidateWrongAnswers(container);
  container.invalidateFamily(chapterListFlatProvider);
  container.invalidateFamily(chapterTreeProvider);
  container.invalidateFamily(knowledgePointListProvider);
  container.invalidateFamily(knowledgePointTreeProvider);
  container.invalidate(practiceHistoryProvider);
  // The paper list reloads in place (it keeps its filters); one never read has nothing to refresh.
  if (container.exists(pastPapersProvider)) {
    // This function is no coroutine, so the refresh is handed to launch instead of being awaited.
    launch(container.read(pastPapersProvider)->refresh(), QStringLiteral("刷新真题列表"));
  }
}

}  // namespace pellbrook
