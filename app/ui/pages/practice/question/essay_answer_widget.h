#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "data/models/sub_question.h"

namespace pellbrook {

// The reference answer of a case-analysis or essay question, split into one
// section per sub-question when it is written with 【问题n】 markers, and the
// summaries shown under it.

struct ReferenceAnswerSection {
  std::optional<OrderParts> orderParts;  // the marker's dotted number
  QString content;                       // HTML
  std::optional<QString> orderLabel() const { return formatQuestionOrderParts(orderParts); }
  bool operator==(const ReferenceAnswerSection&) const = default;
};

// The sections in label order (ties in text order). Without a marker that has
// a body, one section without a label holding the whole text; "" gives none.
std::vector<ReferenceAnswerSection> parseReferenceAnswerSections(const QString& text);

// What stands in front of the first marker ("参考答案：", an introduction),
// trimmed of empty HTML; "" when there is nothing or no marker.
QString referenceAnswerLeadingText(const QString& text);

// A summary box under the reference answer.
struct EssaySummary {
  enum class Tone { Request, Pending, Right, Incomplete };
  Tone tone = Tone::Request;
  QString icon;  // Icon.qml name
  QString text;
  bool bold = false;
  bool operator==(const EssaySummary&) const = default;
};
// How far the user has marked the sub-answers against the reference answer.
EssaySummary selfMarkingSummary(int subQuestionCount, const QList<SubQuestionAnswer>& answers);
// In a daily set: whether every sub-question was answered.
EssaySummary completionSummary(int subQuestionCount, const QList<SubQuestionAnswer>& answers);

// The reference-answer card of one question: the sections to show and the summary.
class EssayAnswerWidgetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the question page's model")
  // Fewer than two sections: the whole reference answer in one block.
  Q_PROPERTY(bool splitIntoSections READ splitIntoSections NOTIFY contentChanged)
  Q_PROPERTY(QString wholeHtml READ wholeHtml NOTIFY contentChanged)
  // Split: what came before the first marker (may be ""), then title and html per section.
  Q_PROPERTY(QString leadingHtml READ leadingHtml NOTIFY contentChanged)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY contentChanged)
  Q_PROPERTY(QVariantMap styles READ styles NOTIFY looksChanged)
  Q_PROPERTY(qreal fontMultiple READ fontMultiple NOTIFY looksChanged)
  Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
  Q_PROPERTY(QString summaryIcon READ summaryIcon NOTIFY summaryChanged)
  Q_PROPERTY(bool summaryBold READ summaryBold NOTIFY summaryChanged)
  // What the box's colour says: "request" and "incomplete" (a warning),
  // "pending" (under way), "right" (all right, or complete).
  Q_PROPERTY(QString summaryTone READ summaryTone NOTIFY summaryChanged)

 public:
  explicit EssayAnswerWidgetModel(QObject* parent = nullptr);

  // The question's sub-question count and its deciphered reference answer.
  void setContent(int subQuestionCount, const QString& referenceAnswer);
  // The sub-answers the summary counts.
  void setAnswers(const QList<SubQuestionAnswer>& answers);
  // true: the self-marking summary; false (daily sets): the completion summary.
  void setSelfMarking(bool on);
  void setFontMultiple(qreal multiple);

  bool splitIntoSections() const { return sections_.size() >= 2; }
  QString wholeHtml() const { return referenceAnswer_; }
  QString leadingHtml() const { return splitIntoSections() ? leading_ : QString(); }
  QVariantList sections() const;
  QVariantMap styles() const;
  qreal fontMultiple() const { return fontMultiple_; }
  const EssaySummary& summary() const { return summary_; }
  QString summaryText() const { return summary_.text; }
  QString summaryIcon() const { return summary_.icon; }
  bool summaryBold() const { return summary_.bold; }
  QString summaryTone() const;

 signals:
  void contentChanged();
  void looksChanged();
  void summaryChanged();

 private:
  void updateSummary();

  bool contentSet_ = false;
  int subQuestionCount_ = 0;
  QString referenceAnswer_;
  QString leading_;
  std::vector<ReferenceAnswerSection> sections_;
  QList<SubQuestionAnswer> answers_;
  bool selfMarking_ = true;
  qreal fontMultiple_ = 1.0;
  EssaySummary summary_;
};

}  // namespace pellbrook
