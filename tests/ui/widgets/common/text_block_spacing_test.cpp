/*
 * Checks that TextBlockSpacing gives the blocks of a Markdown TextEdit their bottom margin and
 * line height, and headings a pixel size by level. The test builds the edit from QML, reads the
 * formats back from its QTextDocument, and does so again after the text is replaced, since new
 * text brings new blocks without the earlier formatting.
 */
#include "ui/widgets/common/text_block_spacing.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace pellbrook {
namespace {

struct SpacingBlock {
  qreal bottomMargin;
  qreal lineHeight;
  int headingLevel;
  int pixelSize;  // of the block's first character
};

// Walks the document block by block and copies the formats out, so the result stays valid when the
// text changes. Without a document the list is empty, which the caller treats as a failure.
std::vector<SpacingBlock> spacingBlocks(QObject* edit) {
  auto* holder = edit->property("textDocument").value<QQuickTextDocument*>();
  std::vector<SpacingBlock> out;
  if (!holder) return out;
  for (QTextBlock b = holder->textDocument()->begin(); b.isValid(); b = b.next()) {
    const auto fragment = b.begin();
    // A block without text has no fragment to read, so its size is reported as 0.
    const int px = fragment.atEnd() ? 0 : fragment.fragment().charFormat().property(QTextFormat::FontPixelSize).toInt();
    out.push_back({b.blockFormat().bottomMargin(), b.blockFormat().lineHeight(), b.blockFormat().headingLevel(), px});
  }
  return out;
}

TEST(TextBlockSpacingTest, EveryMarkdownBlockGetsItsRoomAndHeadingsTheirSize) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Pellbrook
    TextEdit {
        id: edit
        textFormat: TextEdit.MarkdownText
        text: "# 标题\n\n第一段\n\n## 小节\n\n- 一\n- 二"
        TextBlockSpacing { document: edit.textDocument; spacing: 12; lineHeightPercent: 150; headingPixelSizes: [28, 24] }
    })",
                    QUrl());
  std::unique_ptr<QObject> edit(component.create());
  ASSERT_TRUE(edit) << component.errorString().toStdString();

  // Margin and line height must hold for each block, but a size is checked only for levels 1 and
  // 2, which take 28 and 24 from the list in order.
  auto check = [&](const char* what) {
    const auto blocks = spacingBlocks(edit.get());
    // Inside a lambda this leaves only the lambda; the test itself goes on.
    ASSERT_FALSE(blocks.empty()) << what;
    for (const SpacingBlock& b : blocks) {
      EXPECT_EQ(b.bottomMargin, 12) << what;
      EXPECT_EQ(b.lineHeight, 150) << what;
      if (b.headingLevel == 1) {
        EXPECT_EQ(b.pixelSize, 28) << what;
      } else if (b.headingLevel == 2) {
        EXPECT_EQ(b.pixelSize, 24) << what;
      }
    }
  };
  check("first text");
  const auto first = spacingBlocks(edit.get());
  EXPECT_EQ(first.front().headingLevel, 1);
  edit->setProperty("text", QStringLiteral("## 换了\n\n新的段落"));
  check("a new text");
  // The new text opens with a level 2 heading, so the first block must now have 24 and not the 28
  // of the old one.
  EXPECT_EQ(spacingBlocks(edit.get()).front().pixelSize, 24);
}

}  // namespace
}  // namespace pellbrook
