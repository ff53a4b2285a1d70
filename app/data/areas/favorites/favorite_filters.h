#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/state/provider.h"
#include "core/state/state_holder.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// The favourites page's filters: a chapter, a past paper and a knowledge
// point (each optional), the search text of each selector and whether the
// panel is open. They outlive the page.
struct FavoriteFilters {
  enum Selector { Chapter = 0, Paper = 1, KnowledgePoint = 2 };
  std::optional<QString> ids[3];
  QString searchTexts[3];
  bool expanded = false;

  bool anySelected() const { return ids[Chapter] || ids[Paper] || ids[KnowledgePoint]; }
  bool operator==(const FavoriteFilters&) const = default;
};

// The favourites that pass the filters, in the list's order (exact id matches).
std::vector<Question> filterFavorites(const std::vector<Question>& questions, const FavoriteFilters& filters);

extern const state::NotifierProvider<state::StateHolder<FavoriteFilters>> favoriteFiltersProvider;

}  // namespace pellbrook
