/*
 * Supplies the answer card with its statuses, its size and its grid. Statuses arrive as maps or as
 * one-byte codes, and both forms are turned into the same list and handed to setStatuses(). The
 * model derives each cell's look, its spoken name and the counts from that list and the current
 * index, while the layout is a plain calculation from the available space and the number of
 * questions.
 */
#include "ui/pages/practice/answer_card/answer_card_overlay.h"

#include <algorithm>
#include <cmath>

namespace pellbrook {

// Packs a status into 0 to 11: 6 for answered, 0, 2 or 4 for no verdict, right or wrong, and 1 for
// a pending upload. Answered, wrong and pending gives 6 + 4 + 1 = 11. answerCardStatusOfCode()
// must change together with this.
quint8 answerCardCodeOf(const AnswerCardQuestionStatus& status) {
  const int correctness = status.isCorrect ? (*status.isCorrect ? 1 : 2) : 0;
  return quint8((status.isAnswered ? 6 : 0) + correctness * 2 + (status.uploadPending ? 1 : 0));
}

AnswerCardQuestionStatus answerCardStatusOfCode(quint8 code) {
  // Reverses the packing: 11 % 6 is 5, and 5 / 2 is 2, meaning wrong. The lowest bit is the upload
  // flag because the other parts are even.
  const int correctness = (code % 6) / 2;
  return {code >= 6, correctness ? std::optional<bool>(correctness == 1) : std::nullopt, (code & 1) != 0};
}

AnswerCardStatus answerCardStatusOf(const AnswerCardQuestionStatus& status) {
  // An answered question without a verdict is shown as unanswered, although answeredCount() still
  // counts it.
  if (!status.isAnswered || !status.isCorrect) return AnswerCardStatus::Unanswered;
  return *status.isCorrect ? AnswerCardStatus::Right : AnswerCardStatus::Wrong;
}

QString answerCardStatusLabel(AnswerCardStatus status) {
  switch (status) {
    case AnswerCardStatus::Right: return QStringLiteral("正确");
    case AnswerCardStatus::Wrong: return QStringLiteral("错误");
    case AnswerCardStatus::Unanswered: break;
  }
  return QStringLiteral("未答");
}

AnswerCardLayout answerCardLayout(double availableWidth, double availableHeight, int questionCount) {
  using SizeClass = AnswerCardLayout::SizeClass;
  AnswerCardLayout l;
  // A width of 600 is already Medium, and 1100 is already Wide.
  l.sizeClass = availableWidth < 600 ? SizeClass::Compact : availableWidth >= 1100 ? SizeClass::Wide : SizeClass::Medium;
  const bool compact = l.sizeClass == SizeClass::Compact;
  l.margin = compact ? 12 : 32;
  const double usableWidth = std::max(0.0, availableWidth - 2 * l.margin);
  const double usableHeight = std::max(0.0, availableHeight);
  l.cardWidth = compact ? usableWidth : std::min(l.sizeClass == SizeClass::Wide ? 920.0 : 840.0, usableWidth);
  l.cellMaxWidth = compact ? 60 : 64;
  l.spacing = compact ? 8 : 10;
  l.gridSideMargin = compact ? 16 : 24;
  // At a width of 1200 the card is 920 wide, leaving 872 for the grid; 872 / 74 is about 11.8, so
  // 12 columns. At least one column is kept because a very narrow card gives zero or less, and the
  // row count divides by this.
  l.columns = std::max(
      1, int(std::ceil((l.cardWidth - 2 * l.gridSideMargin) / (l.cellMaxWidth + l.spacing))));
  // Rounds up: 50 questions in 12 columns make 61 / 12 = 5 rows.
  l.rows = questionCount <= 0 ? 0 : (questionCount + l.columns - 1) / l.columns;
  l.wantedHeight = l.cellHeight * l.rows + (l.rows > 1 ? l.spacing * (l.rows - 1) : 0) + (compact ? 196 : 212);
  double highest = l.sizeClass == SizeClass::Wide ? usableHeight - 64
                   : compact                       ? 0.84 * usableHeight
                                                   : 0.82 * usableHeight;
  highest = std::min(highest, 760.0);
  // The minimum may not exceed the maximum, as std::clamp requires. A compact card with 300 of
  // height has a maximum of 252, so its minimum drops from 360 to 252.
  const double lowest = std::min(compact ? 360.0 : 300.0, highest);
  l.cardHeight = std::clamp(l.wantedHeight, lowest, std::max(lowest, highest));
  return l;
}

AnswerCardModel::AnswerCardModel(QObject* parent) : QAbstractListModel(parent) {}

void AnswerCardModel::setStatuses(QList<AnswerCardQuestionStatus> statuses) {
  // An equal list is ignored, because a reset makes the views rebuild their cells.
  if (statuses == statuses_) return;
  beginResetModel();
  statuses_ = std::move(statuses);
  endResetModel();
  emit countsChanged();
}

void AnswerCardModel::setStatusList(const QVariantList& statuses) {
  QList<AnswerCardQuestionStatus> list;
  list.reserve(statuses.size());
  for (const QVariant& entry : statuses) {
    const QVariantMap map = entry.toMap();
    const QVariant correct = map.value(QStringLiteral("isCorrect"));
    list.append({map.value(QStringLiteral("isAnswered")).toBool(),
                 correct.isValid() && !correct.isNull() ? std::optional<bool>(correct.toBool()) : std::nullopt,
                 map.value(QStringLiteral("uploadPending")).toBool()});
  }
  setStatuses(std::move(list));
}

void AnswerCardModel::setStatusCodes(const QByteArray& codes) {
  QList<AnswerCardQuestionStatus> list;
  list.reserve(codes.size());
  for (const char code : codes) list.append(answerCardStatusOfCode(quint8(code)));
  setStatuses(std::move(list));
}

void AnswerCardModel::setCurrentIndex(int index) {
  if (index == currentIndex_) return;
  const int old = currentIndex_;
  currentIndex_ = index;
  // Only the cell losing the mark and the cell gaining it are refreshed. An index outside the
  // list, before or after the change, is skipped.
  for (int row : {old, index}) {
    if (row >= 0 && row < statuses_.size()) emit dataChanged(this->index(row), this->index(row));
  }
  emit countsChanged();
}

// The right count is handed in from outside, unlike the other counts, which are taken from
// statuses_.
void AnswerCardModel::setRightCount(int count) {
  if (count == rightCount_) return;
  rightCount_ = count;
  emit countsChanged();
}

int AnswerCardModel::answeredCount() const {
  return int(std::count_if(statuses_.cbegin(), statuses_.cend(), [](const auto& s) { return s.isAnswered; }));
}

int AnswerCardModel::wrongCount() const {
  // Comparing the optional with false leaves out questions that have no verdict yet.
  return int(std::count_if(statuses_.cbegin(), statuses_.cend(),
                           [](const auto& s) { return s.isAnswered && s.isCorrect == false; }));
}

int AnswerCardModel::uploadPendingCount() const {
  return int(std::count_if(statuses_.cbegin(), statuses_.cend(), [](const auto& s) { return s.uploadPending; }));
}

QString AnswerCardModel::subtitle() const {
  return QStringLiteral("点击题号快速跳转 · 已答 %1/%2").arg(answeredCount()).arg(total());
}

QVariantMap AnswerCardModel::layoutFor(double availableWidth, double availableHeight) const {
  const AnswerCardLayout l = answerCardLayout(availableWidth, availableHeight, total());
  return {{QStringLiteral("compact"), l.sizeClass == AnswerCardLayout::SizeClass::Compact},
          {QStringLiteral("margin"), l.margin},
          {QStringLiteral("cardWidth"), l.cardWidth},
          {QStringLiteral("cardHeight"), l.cardHeight},
          {QStringLiteral("cellMaxWidth"), l.cellMaxWidth},
          {QStringLiteral("cellHeight"), l.cellHeight},
          {QStringLiteral("spacing"), l.spacing},
          {QStringLiteral("gridSideMargin"), l.gridSideMargin},
          {QStringLiteral("columns"), l.columns}};
}

int AnswerCardModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(statuses_.size());
}

QVariant AnswerCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= statuses_.size()) return {};
  const AnswerCardStatus status = answerCardStatusOf(statuses_[index.row()]);
  const bool current = index.row() == currentIndex_;
  switch (role) {
    // Rows start at 0, the question numbers shown start at 1.
    case NumberRole: return index.row() + 1;
    case StatusRole:
      return status == AnswerCardStatus::Right   ? QStringLiteral("right")
             : status == AnswerCardStatus::Wrong ? QStringLiteral("wrong")
                                                 : QStringLiteral("unanswered");
    case CurrentRole: return current;
    case UploadPendingRole: return statuses_[index.row()].uploadPending;
    case AccessibleNameRole:
      // Row 2, wrong, not uploaded and current, reads "第3题，错误，未上传，当前题".
      return QStringLiteral("第%1题，%2").arg(index.row() + 1).arg(answerCardStatusLabel(status)) +
             (statuses_[index.row()].uploadPending ? QStringLiteral("，未上传") : QString()) +
             (current ? QStringLiteral("，当前题") : QString());
    default: return {};
  }
}

QHash<int, QByteArray> AnswerCardModel::roleNames() const {
  return {{NumberRole, "number"}, {StatusRole, "status"}, {CurrentRole, "current"}, {AccessibleNameRole, "accessibleName"},
          {UploadPendingRole, "uploadPending"}};
}

}  // namespace pellbrook
