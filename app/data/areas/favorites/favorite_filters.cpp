/*
 * Narrows an already loaded list of favourites in memory, and provides the holder that keeps the
 * chosen filters.
 */
#include "data/areas/favorites/favorite_filters.h"

namespace pellbrook {

std::vector<Question> filterFavorites(const std::vector<Question>& questions, const FavoriteFilters& filters) {
  std::vector<Question> kept;
  for (const Question& q : questions) {
    const auto passes = [&filters](FavoriteFilters::Selector selector, const std::optional<QString>& value) {
      const auto& id = filters.ids[selector];
      // An unset selector lets every question through. A set one needs an equal id: with chapter
      // "c1" chosen, a question without a chapter is dropped, since an empty optional never equals
      // a filled one.
      return !id || value == id;
    };
    if (passes(FavoriteFilters::Chapter, q.chapterid()) && passes(FavoriteFilters::Paper, q.testpaperid()) &&
        passes(FavoriteFilters::KnowledgePoint, q.knowledgepointid())) {
      kept.push_back(q);
    }
  }
  return kept;
}

const state::NotifierProvider<state::StateHolder<FavoriteFilters>> favoriteFiltersProvider(
    [](state::Ref&) { return std::make_shared<state::StateHolder<FavoriteFilters>>(); },
    QStringLiteral("favoriteFiltersProvider"));

}  // namespace pellbrook
