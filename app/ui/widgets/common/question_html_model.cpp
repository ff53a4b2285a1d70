/*
 * Presents the segments of one question text as a flat list model for QML. A change of text or
 * styles runs through `rebuild`, which cuts the text again inside a model reset and then raises
 * the revision. The style sheet is kept apart from the segments and joined to a text piece only
 * when its row is read.
 */
#include "ui/widgets/common/question_html_model.h"

namespace pellbrook {

QuestionHtmlModel::QuestionHtmlModel(QObject* parent) : QAbstractListModel(parent) {}

void QuestionHtmlModel::setHtml(const QString& html) {
  if (html == html_) return;
  html_ = html;
  emit htmlChanged();
  rebuild();
}

void QuestionHtmlModel::setStyles(const QVariantMap& styles) {
  if (styles == styles_) return;
  styles_ = styles;
  // Must be ready before the rebuild, since the reset makes views read the HTML role, which
  // includes it.
  styleSheet_ = questionHtmlStyleSheet(styles_);
  emit stylesChanged();
  rebuild();
}

void QuestionHtmlModel::rebuild() {
  beginResetModel();
  segments_ = segmentQuestionHtml(html_, buildQuestionHtmlExtensions());
  ++revision_;
  endResetModel();
  // Sent after the reset has ended, so a listener already finds the new rows.
  emit revisionChanged();
}

int QuestionHtmlModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(segments_.size());
}

QVariant QuestionHtmlModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= segments_.size()) return {};
  const QuestionHtmlSegment& segment = segments_[index.row()];
  switch (role) {
    case KindRole:
      return segment.kind == QuestionHtmlSegment::Kind::Image ? QStringLiteral("image") : QStringLiteral("text");
    case HtmlRole:
      return segment.kind == QuestionHtmlSegment::Kind::Text ? styledQuestionHtml(segment.html, styleSheet_)
                                                            : QString();
    case SourceRole: return segment.source;
    // An invalid value tells a missing alt from an empty one.
    case AltRole: return segment.alt ? QVariant(*segment.alt) : QVariant();
    // 0 stands for no ratio; it cannot be mistaken for a declared one, as those start at 0.05.
    case DeclaredAspectRatioRole: return segment.declaredAspectRatio.value_or(0.0);
    default: return {};
  }
}

QHash<int, QByteArray> QuestionHtmlModel::roleNames() const {
  return {{KindRole, "kind"},
          {HtmlRole, "html"},
          {SourceRole, "source"},
          {AltRole, "alt"},
          {DeclaredAspectRatioRole, "declaredAspectRatio"}};
}

}  // namespace pellbrook
