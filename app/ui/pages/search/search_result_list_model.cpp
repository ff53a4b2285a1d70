/*
 * Serves the grouped search results to a QML list. reset() swaps in a whole new set, and data()
 * answers from the groups, passing titles through a cache that runs parallel to them.
 */
#include "ui/pages/search/search_result_list_model.h"

namespace pellbrook {

void SearchResultListModel::reset(std::vector<search::SearchResultGroup> groups) {
  beginResetModel();
  groups_ = std::move(groups);
  // One empty slot per group: this keeps title() within bounds and drops the titles of the former
  // results.
  titles_.assign(groups_.size(), std::nullopt);
  endResetModel();
}

QString SearchResultListModel::title(int row) const {
  if (row < 0 || size_t(row) >= groups_.size()) return {};
  auto& cached = titles_[size_t(row)];
  // Filled on first request, from a const method, hence the mutable cache.
  if (!cached) cached = search::searchResultTitle(groups_[size_t(row)]);
  return *cached;
}

int SearchResultListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows themselves have no children.
  return parent.isValid() ? 0 : int(groups_.size());
}

QVariant SearchResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& group = groups_[size_t(index.row())];
  switch (role) {
    case TitleRole: return title(index.row());
    case TypeLabelRole: return search::questionTypeLabel(group);
    case BadgeToneRole: return static_cast<int>(search::questionTypeTone(group));
    case MultiBlankRole: return group.isMultiBlank;
    default: return {};
  }
}

QHash<int, QByteArray> SearchResultListModel::roleNames() const {
  return {{TitleRole, "title"},
          {TypeLabelRole, "typeLabel"},
          {BadgeToneRole, "badgeTone"},
          {MultiBlankRole, "isMultiBlank"}};
}

}  // namespace pellbrook
