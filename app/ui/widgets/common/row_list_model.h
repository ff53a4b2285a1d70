#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace pellbrook {

// The rows of a page's list as a model that changes only the rows that
// changed. A page hands it the whole list again after every change
// (`setRows`); the model works out which rows are new, gone, moved or
// changed and tells the view just that, so a vote, an answer or a download
// never rebuilds the list and throws the view back to its first row.
//
// Rows are told apart by the value of `keyRole` in each row's map (for
// example "id"); without a key (or for a row without one) rows are matched by
// their position. A delegate reads a row as `modelData` (the row's map), as it
// would for a plain JS array.
class RowListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a page model owns its rows")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { ModelDataRole = Qt::UserRole + 1 };

  explicit RowListModel(QString keyRole = {}, QObject* parent = nullptr);

  // Makes the model hold `rows`, in their order, through the fewest changes
  // of rows it can tell.
  void setRows(const QVariantList& rows);
  // Changes one row in place (nothing when `row` is outside the list).
  void setRow(int row, const QVariantMap& value);
  void clear() { setRows({}); }

  int count() const { return static_cast<int>(rows_.size()); }
  Q_INVOKABLE QVariantMap get(int row) const;
  const std::vector<QVariantMap>& rows() const { return rows_; }
  QVariantList toList() const;
  // The position of the row whose key is `key`, or -1.
  int indexOfKey(const QVariant& key) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  QVariant keyOf(const QVariantMap& row) const;
  void replaceAt(int row, const QVariantMap& value);

  QString keyRole_;
  std::vector<QVariantMap> rows_;
};

}  // namespace pellbrook
