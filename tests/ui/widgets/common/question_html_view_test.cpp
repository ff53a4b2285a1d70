/*
 * Loads the QuestionHtml item into a QML engine without a window and checks what it builds from a
 * string of HTML. Each test sets the html property, then finds the text pieces and image frames by
 * object name and checks their content and size. Pictures are passed as data URIs, so nothing
 * comes from disk or network. The image pipeline is shared between tests and is reset around each
 * one. The item is 400 wide, and the expected frame heights follow from that width.
 */
#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "ui/widgets/common/question_image_loader.h"

namespace pellbrook {
namespace {

// The PNG is encoded into memory through the buffer. The colour does not matter; the tests look
// only at the size and its ratio.
QString pngDataUri(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class QuestionHtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuestionImagePipeline::resetForTesting();
    configureQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Pellbrook
      QuestionHtml {
          width: 400
          styles: ({ body: "font-size: 16px; line-height: 1.5", p: "margin: 0" })
      }
    )", QUrl(QStringLiteral("qrc:/test/QuestionHtmlScene.qml")));
    // A component that fails to compile creates nothing, so root stays null and the message below
    // gives the QML error.
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
  }
  void TearDown() override {
    // The items go first, so that none of them is still there when the pipeline they load from is
    // reset.
    root.reset();
    QuestionImagePipeline::resetForTesting();
  }
  QList<QQuickItem*> textPieces() const {
    QList<QQuickItem*> out;
    collect(root.get(), QStringLiteral("question-html-text"), out);
    return out;
  }
  // Walks the visual children depth first, parent before child, so the pieces are listed in the
  // order of the item tree.
  static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out << item;
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
  }
  QQuickItem* find(const QString& name) const { return test::findQuickItem(root.get(), name); }

  QQmlEngine engine;
  std::unique_ptr<QQuickItem> root;
};

TEST_F(QuestionHtmlViewTest, TextAroundAnImageInADeclaredFrame) {
  // The picture is 3:1 while the tag declares 200 by 100, so the frame's height shows which of the
  // two was used.
  const QString picture = pngDataUri(60, 20);
  root->setProperty("html", QStringLiteral("<p>如图所示<img src=\"%1\" width=\"200\" height=\"100\">求电阻</p>")
                                .arg(picture));
  const auto texts = textPieces();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0]->property("text").toString().contains(QStringLiteral("如图所示")));
  // The styles property has to reach the text itself, so the rule for body is looked for within
  // it.
  EXPECT_TRUE(texts[0]->property("text").toString().contains(QStringLiteral("font-size: 16px")));
  EXPECT_TRUE(texts[1]->property("text").toString().contains(QStringLiteral("求电阻")));

  QQuickItem* frame = find(QStringLiteral("question-image-frame:") + picture);
  ASSERT_TRUE(frame);
  // The frame fills the item's width of 400, and the declared 2:1 makes it 400 / 2 = 200 high.
  EXPECT_DOUBLE_EQ(frame->width(), 400.0);
  EXPECT_DOUBLE_EQ(frame->height(), 200.0) << "the declared 2:1 wins over the picture's 3:1";
  QQuickItem* image = find(QStringLiteral("question-image-picture"));
  ASSERT_TRUE(image);
  // The decoded size is waited for, as the picture need not be ready when the property is set. It
  // is decoded for the frame's width of 400, not at its own 60.
  ASSERT_TRUE(test::waitUntil([&] { return image->property("decodedWidth").toInt() == 400; }));
  // The picture keeps its own ratio inside the frame: 400 × 20 / 60 = 133.3, cut to 133, which
  // leaves part of the 200 high frame empty.
  EXPECT_EQ(image->property("pictureSize").toSize(), QSize(400, 133));
  EXPECT_TRUE(image->isVisible());
}

TEST_F(QuestionHtmlViewTest, UndeclaredFramesTakeThePicturesRatioAndFailuresShowTheAltText) {
  const QString picture = pngDataUri(80, 20);
  // Neither image declares a size. The first can be decoded, while the second is SVG and has to
  // end in the failure state.
  root->setProperty("html", QStringLiteral("<img src=\"%1\"><img src=\"data:image/svg+xml,<svg/>\" alt=\"电路图\">")
                                .arg(picture));
  EXPECT_TRUE(textPieces().isEmpty());
  QQuickItem* frame = find(QStringLiteral("question-image-frame:") + picture);
  ASSERT_TRUE(frame);
  // The ratio comes from the picture, 80 / 20 = 4, so the height is 400 / 4 = 100. No wait stands
  // before this check, so the size must be known at once.
  EXPECT_DOUBLE_EQ(frame->height(), 100.0) << "a data URI loads at once: 4:1";

  // The failure item exists in every frame and is only hidden while the picture is fine, so its
  // visibility is checked and not its absence.
  EXPECT_FALSE(test::findQuickItem(frame, QStringLiteral("question-image-failure"))->isVisible());
  QQuickItem* failedFrame = find(QStringLiteral("question-image-frame:data:image/svg+xml,<svg/>"));
  ASSERT_TRUE(failedFrame);
  QQuickItem* failure = test::findQuickItem(failedFrame, QStringLiteral("question-image-failure"));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->isVisible());
  // With no declared size and no picture, the frame falls back to 4:3: 400 × 3 / 4 = 300.
  EXPECT_DOUBLE_EQ(failedFrame->height(), 300.0) << "4:3 when nothing is known";

  // A new text replaces the pieces.
  const int before = root->property("anchorKey").toInt();
  root->setProperty("html", QStringLiteral("<p>只有文字</p>"));
  // The key must grow with every new text, which tells the new set of pieces from the old one.
  EXPECT_GT(root->property("anchorKey").toInt(), before);
  // Old items may outlive the change for a moment, so the test waits until one text piece is left
  // and the failure item is gone.
  EXPECT_TRUE(test::waitUntil([&] { return textPieces().size() == 1 && !find(QStringLiteral("question-image-failure")); }))
      << textPieces().size() << " text pieces";
}

}  // namespace
}  // namespace pellbrook
