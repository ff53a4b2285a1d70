/*
 * Holds a list of maps and turns each newly handed list into row notices for the view. setRows()
 * first decides whether rows can be matched by key; if not, it compares them place by place. With
 * keys it works in three steps: drop the rows that left, note which remain, then walk the new
 * order, moving and inserting as needed. Both ways pass changed contents through replaceAt(),
 * which stays silent for equal rows.
 */
#include "ui/widgets/common/row_list_model.h"

#include <QSet>

#include <algorithm>

#include <utility>

namespace pellbrook {

namespace {

// Keys are compared as text, so the number 5 and the string "5" are the same key. Empty text
// stands for no key.
QString keyText(const QVariant& key) { return key.isValid() && !key.isNull() ? key.toString() : QString(); }

}  // namespace

RowListModel::RowListModel(QString keyRole, QObject* parent)
    : QAbstractListModel(parent), keyRole_(std::move(keyRole)) {}

QVariant RowListModel::keyOf(const QVariantMap& row) const {
  return keyRole_.isEmpty() ? QVariant() : row.value(keyRole_);
}

// The index is not checked here, so callers must pass a row that exists.
void RowListModel::replaceAt(int row, const QVariantMap& value) {
  if (rows_[row] == value) return;
  rows_[row] = value;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {ModelDataRole});
}

void RowListModel::setRows(const QVariantList& rows) {
  std::vector<QVariantMap> next;
  next.reserve(rows.size());
  for (const QVariant& row : rows) next.push_back(row.toMap());
  const int before = count();

  // Rows are matched by key only when every row has one of its own.
  QStringList nextKeys;
  bool keyed = !keyRole_.isEmpty();
  QSet<QString> seen;
  for (const QVariantMap& row : next) {
    if (!keyed) break;
    const QString key = keyText(keyOf(row));
    // One missing or repeated key in the new list sends the whole update to matching by position.
    if (key.isEmpty() || seen.contains(key)) keyed = false;
    seen.insert(key);
    nextKeys << key;
  }
  if (keyed) {
    for (const QVariantMap& row : rows_) {
      if (keyText(keyOf(row)).isEmpty()) keyed = false;
    }
  }

  if (!keyed) {
    // Going from 3 rows to 5, places 0 to 2 are compared and 3 to 4 inserted; from 5 to 3, places
    // 3 to 4 are removed.
    const int common = std::min(count(), static_cast<int>(next.size()));
    for (int i = 0; i < common; ++i) replaceAt(i, next[i]);
    if (static_cast<int>(next.size()) > common) {
      beginInsertRows({}, common, static_cast<int>(next.size()) - 1);
      rows_.insert(rows_.end(), next.begin() + common, next.end());
      endInsertRows();
    } else if (count() > common) {
      beginRemoveRows({}, common, count() - 1);
      rows_.erase(rows_.begin() + common, rows_.end());
      endRemoveRows();
    }
  } else {
    // Rows that left the list, last first, a run at a time.
    for (int end = count() - 1; end >= 0;) {
      if (seen.contains(keyText(keyOf(rows_[end])))) {
        --end;
        continue;
      }
      // Widens the run upwards, so that neighbours leave in one notice: from a, b, c, d to a, d,
      // rows 1 to 2 go together. Working from the end keeps the smaller indexes valid.
      int start = end;
      while (start > 0 && !seen.contains(keyText(keyOf(rows_[start - 1])))) --start;
      beginRemoveRows({}, start, end);
      rows_.erase(rows_.begin() + start, rows_.begin() + end + 1);
      endRemoveRows();
      end = start - 1;
    }
    // Collected after the removals, so these are the old rows that still have a place in the new
    // order.
    QSet<QString> kept;
    for (const QVariantMap& row : rows_) kept.insert(keyText(keyOf(row)));
    // Then each place in the new order: the row already there, a row moved up
    // from further down, or a run of new rows.
    for (int i = 0; i < static_cast<int>(next.size()); ++i) {
      const QString& key = nextKeys[i];
      if (i < count() && keyText(keyOf(rows_[i])) == key) {
        replaceAt(i, next[i]);
        continue;
      }
      int from = -1;
      // Places before i are already settled, so only later rows are searched.
      for (int j = i + 1; j < count(); ++j) {
        if (keyText(keyOf(rows_[j])) == key) {
          from = j;
          break;
        }
      }
      if (from >= 0) {
        beginMoveRows({}, from, from, {}, i);
        // Since from is greater than i, erasing first does not shift the place where the row goes
        // in. For example, a, c becoming c, a, d moves c from 1 to 0, finds a in place, then
        // inserts d at 2.
        QVariantMap moved = std::move(rows_[from]);
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + i, std::move(moved));
        endMoveRows();
        // A moved row may have new contents as well, which needs its own notice after the move has
        // ended.
        replaceAt(i, next[i]);
      } else {
        // The run of new rows stops at a key the model already holds, because that row must be
        // moved here, not inserted a second time.
        int end = i + 1;
        while (end < static_cast<int>(next.size()) && !kept.contains(nextKeys[end])) ++end;
        beginInsertRows({}, i, end - 1);
        rows_.insert(rows_.begin() + i, next.begin() + i, next.begin() + end);
        endInsertRows();
        // The loop's own increment then goes on with the first place after the run.
        i = end - 1;
      }
    }
  }
  if (count() != before) emit countChanged();
}

void RowListModel::setRow(int row, const QVariantMap& value) {
  if (row < 0 || row >= count()) return;
  replaceAt(row, value);
}

QVariantMap RowListModel::get(int row) const { return row >= 0 && row < count() ? rows_[row] : QVariantMap(); }

QVariantList RowListModel::toList() const {
  QVariantList list;
  list.reserve(count());
  for (const QVariantMap& row : rows_) list << row;
  return list;
}

int RowListModel::indexOfKey(const QVariant& key) const {
  const QString wanted = keyText(key);
  // Without this, an empty key would match the first row that has none.
  if (wanted.isEmpty()) return -1;
  for (int i = 0; i < count(); ++i) {
    if (keyText(keyOf(rows_[i])) == wanted) return i;
  }
  return -1;
}

// The list is flat, so a row has no children.
int RowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RowListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count() || role != ModelDataRole) return {};
  return rows_[index.row()];
}

QHash<int, QByteArray> RowListModel::roleNames() const { return {{ModelDataRole, "modelData"}}; }

}  // namespace pellbrook
