/*
 * Writes margins, line height and heading fonts into a text document's blocks. Each setter that
 * sees a new value runs apply() over the whole document, and so does the document's
 * contentsChanged signal. Because apply() changes the contents itself, a flag stops it from
 * calling itself again.
 */
#include "ui/widgets/common/text_block_spacing.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace pellbrook {

void TextBlockSpacing::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  // The previous document must no longer trigger apply() on this object.
  QObject::disconnect(contents_);
  document_ = document;
  if (document_ && document_->textDocument()) {
    contents_ = QObject::connect(document_->textDocument(), &QTextDocument::contentsChanged, this,
                                 &TextBlockSpacing::apply);
  }
  // Text already in the document sends no signal, so it is formatted here.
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

void TextBlockSpacing::setHeadingPixelSizes(const QList<int>& sizes) {
  if (sizes == headingPixelSizes_) return;
  headingPixelSizes_ = sizes;
  apply();
  emit changed();
}

void TextBlockSpacing::apply() {
  if (applying_ || !document_ || !document_->textDocument()) return;
  QTextDocument* doc = document_->textDocument();
  // Setting a block's format changes the contents again: once is enough.
  applying_ = true;
  QTextCursor cursor(doc);
  // Groups the changes of all blocks into one edit, and so into one undo step.
  cursor.beginEditBlock();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    QTextCursor at(block);
    // Blocks that already have the wanted format are not written again.
    if (format.bottomMargin() != spacing_ || format.topMargin() != 0 || format.lineHeight() != lineHeightPercent_ ||
        format.lineHeightType() != QTextBlockFormat::ProportionalHeight) {
      format.setTopMargin(0);
      format.setBottomMargin(spacing_);
      format.setLineHeight(lineHeightPercent_, QTextBlockFormat::ProportionalHeight);
      at.setBlockFormat(format);
    }
    // Checked apart from the spacing: the sizes may arrive after the spacing
    // was already in place.
    const int level = format.headingLevel();
    // Level 0 is a block that is no heading. With sizes 28 and 22, level 2 gets 22 and level 3 is
    // left alone.
    if (level >= 1 && level <= headingPixelSizes_.size()) {
      QTextCharFormat heading;
      heading.setProperty(QTextFormat::FontPixelSize, headingPixelSizes_.at(level - 1));
      heading.setFontWeight(QFont::Bold);
      at.movePosition(QTextCursor::StartOfBlock);
      at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      // Merging sets only size and weight, so links, italics and colours inside the heading stay.
      at.mergeCharFormat(heading);
    }
  }
  cursor.endEditBlock();
  // Cleared only after the edit block has ended, since ending it can send contentsChanged.
  applying_ = false;
}

}  // namespace pellbrook
