#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Gives every block of a text view's document (a TextEdit's Markdown: its
// paragraphs, headings, list items) room below it and a taller line, and
// headings their sizes, which the view itself cannot set. Applied again
// whenever the text changes.
class TextBlockSpacing : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
  // Logical pixels below each block (the last one too).
  Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY changed)
  // Line height as a percentage of the font's (100: as the font sets it).
  Q_PROPERTY(int lineHeightPercent READ lineHeightPercent WRITE setLineHeightPercent NOTIFY changed)
  // Pixel sizes of headings by level (the first for level 1), drawn bold;
  // deeper levels keep the document's own.
  Q_PROPERTY(QList<int> headingPixelSizes READ headingPixelSizes WRITE setHeadingPixelSizes NOTIFY changed)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  int spacing() const { return spacing_; }
  void setSpacing(int spacing);
  int lineHeightPercent() const { return lineHeightPercent_; }
  void setLineHeightPercent(int percent);
  QList<int> headingPixelSizes() const { return headingPixelSizes_; }
  void setHeadingPixelSizes(const QList<int>& sizes);

  // Applies the spacing to the document now.
  void apply();

 signals:
  void changed();

 private:
  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contents_;
  int spacing_ = 0;
  int lineHeightPercent_ = 100;
  QList<int> headingPixelSizes_;
  bool applying_ = false;
};

}  // namespace pellbrook
