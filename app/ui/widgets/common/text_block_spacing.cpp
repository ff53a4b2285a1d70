#include "ui/widgets/common/text_block_spacing.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace pellbrook {

void TextBlockSpacing::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  QObject::disconnect(contents_);
  document_ = document;
  if (document_ && document_->textDocument()) {
    contents_ = QObject::connect(document_->textDocument(), &QTextDocument::contentsChanged, this,
                                 &TextBlockSpacing::apply);
  }
  apply();
  emit changed();
}

void TextBlockSpacing::setSpacing(int spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  apply();
  emit changed();
}

void TextBlockSpacing::setLineHeightPercent(int percent) {
  if (percent == lineHeightPercent_) return;
  lineHeightPercent_ = percent;
  apply();
  emit changed();
}

void TextBlockSpacing::apply() {
  if (applying_ || !document_ || !document_->textDocument()) return;
  QTextDocument* doc = document_->textDocument();
  // Setting a block's format changes the contents again: once is enough.
  applying_ = true;
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    if (format.bottomMargin() == spacing_ && format.topMargin() == 0 &&
        format.lineHeight() == lineHeightPercent_ && format.lineHeightType() == QTextBlockFormat::ProportionalHeight) {
      continue;
    }
    format.setTopMargin(0);
    format.setBottomMargin(spacing_);
    format.setLineHeight(lineHeightPercent_, QTextBlockFormat::ProportionalHeight);
    QTextCursor at(block);
    at.setBlockFormat(format);
  }
  cursor.endEditBlock();
  applying_ = false;
}

}  // namespace pellbrook
