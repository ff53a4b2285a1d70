#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace pellbrook {

// One question as the answer card sees it. `isCorrect` is none when the
// question has no right-or-wrong result.
struct AnswerCardQuestionStatus {
  bool isAnswered = false;
  std::optional<bool> isCorrect;
  bool uploadPending = false;  // the answer is not on the server yet
  bool operator==(const AnswerCardQuestionStatus&) const = default;
};

// A status in one byte (0–11), so that a set of thousands reaches the card as
// one byte array instead of a list of maps.
quint8 answerCardCodeOf(const AnswerCardQuestionStatus& status);
AnswerCardQuestionStatus answerCardStatusOfCode(quint8 code);

enum class AnswerCardStatus { Unanswered, Right, Wrong };
AnswerCardStatus answerCardStatusOf(const AnswerCardQuestionStatus& status);
QString answerCardStatusLabel(AnswerCardStatus status);  // "未答", "正确", "错误"

// The card's size class and measures for the space the overlay has.
struct AnswerCardLayout {
  enum class SizeClass { Compact, Medium, Wide };
  SizeClass sizeClass = SizeClass::Compact;
  double margin = 0;         // free on each side
  double cardWidth = 0;
  double cardHeight = 0;
  double wantedHeight = 0;   // before the lowest and highest heights
  double cellMaxWidth = 0;
  double cellHeight = 48;
  double spacing = 0;
  double gridSideMargin = 0;  // left, right and bottom; the top keeps 4
  int columns = 1;
  int rows = 0;
  bool operator==(const AnswerCardLayout&) const = default;
};
AnswerCardLayout answerCardLayout(double availableWidth, double availableHeight, int questionCount);

// The answer card's questions in practice order with their counts, the
// current one, and the layout for the overlay's size.
class AnswerCardModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY countsChanged)
  Q_PROPERTY(int rightCount READ rightCount WRITE setRightCount NOTIFY countsChanged)
  Q_PROPERTY(int total READ total NOTIFY countsChanged)
  Q_PROPERTY(int answeredCount READ answeredCount NOTIFY countsChanged)
  Q_PROPERTY(int wrongCount READ wrongCount NOTIFY countsChanged)
  Q_PROPERTY(int uploadPendingCount READ uploadPendingCount NOTIFY countsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY countsChanged)

 public:
  enum Role { NumberRole = Qt::UserRole + 1, StatusRole, CurrentRole, AccessibleNameRole, UploadPendingRole };

  explicit AnswerCardModel(QObject* parent = nullptr);

  void setStatuses(QList<AnswerCardQuestionStatus> statuses);
  // From QML: a list of { isAnswered, isCorrect (bool or null), uploadPending }.
  Q_INVOKABLE void setStatusList(const QVariantList& statuses);
  // From QML: one byte per question (answerCardCodeOf).
  Q_INVOKABLE void setStatusCodes(const QByteArray& codes);

  int currentIndex() const { return currentIndex_; }
  void setCurrentIndex(int index);
  int rightCount() const { return rightCount_; }
  void setRightCount(int count);
  int total() const { return int(statuses_.size()); }
  int answeredCount() const;
  int wrongCount() const;
  // Questions whose answer is not on the server yet.
  int uploadPendingCount() const;
  // "点击题号快速跳转 · 已答 12/50"
  QString subtitle() const;

  // The layout for the overlay's size, as a map for QML.
  Q_INVOKABLE QVariantMap layoutFor(double availableWidth, double availableHeight) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countsChanged();

 private:
  QList<AnswerCardQuestionStatus> statuses_;
  int currentIndex_ = 0;
  int rightCount_ = 0;
};

}  // namespace pellbrook
