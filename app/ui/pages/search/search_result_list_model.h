#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "ui/pages/search/search_results.h"

namespace pellbrook {

// The results as the list shows them. A title is made when the list first
// asks for it: a search may find thousands of results, of which the list
// draws a screenful.
class SearchResultListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  enum Role { TitleRole = Qt::UserRole + 1, TypeLabelRole, BadgeToneRole, MultiBlankRole };

  using QAbstractListModel::QAbstractListModel;

  void reset(std::vector<search::SearchResultGroup> groups);
  const std::vector<search::SearchResultGroup>& groups() const { return groups_; }
  // The display title of result `row` (search::searchResultTitle), "" outside the list.
  QString title(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<search::SearchResultGroup> groups_;
  mutable std::vector<std::optional<QString>> titles_;
};

}  // namespace pellbrook
