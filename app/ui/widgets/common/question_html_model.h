#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantMap>

#include "ui/widgets/common/question_html_extensions.h"

namespace pellbrook {

// The pieces of one question HTML fragment for QuestionHtml.qml: rich-text
// pieces (with the style sheet of the style map) and image pieces. The pieces
// are rebuilt (a model reset) only when the text or the style map changes.
class QuestionHtmlModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
  Q_PROPERTY(QVariantMap styles READ styles WRITE setStyles NOTIFY stylesChanged)
  // Raised on every rebuild: the views of the pieces start afresh.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  enum Role { KindRole = Qt::UserRole + 1, HtmlRole, SourceRole, AltRole, DeclaredAspectRatioRole };

  explicit QuestionHtmlModel(QObject* parent = nullptr);

  QString html() const { return html_; }
  void setHtml(const QString& html);
  QVariantMap styles() const { return styles_; }
  void setStyles(const QVariantMap& styles);
  int revision() const { return revision_; }
  const QList<QuestionHtmlSegment>& segments() const { return segments_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void htmlChanged();
  void stylesChanged();
  void revisionChanged();

 private:
  void rebuild();

  QString html_;
  QVariantMap styles_;
  QString styleSheet_;
  QList<QuestionHtmlSegment> segments_;
  int revision_ = 0;
};

}  // namespace pellbrook
