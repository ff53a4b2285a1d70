// The knowledge half of a must-study session card, as the session page shows it.
#include <QFont>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "support/must_study_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/must_study/must_study_session_page_model.h"

namespace pellbrook {
namespace {

// Checks how the texts of a card become the knowledge half of a session page: numbered key points,
// highlighted keywords, the mnemonic box and the title size. Each test edits the first card of the
// fixture's deck, then openCard shows it and waits until the model is ready, so edits must come
// before that call. Expectations are read from the model for the prepared text and from the item
// tree for what is visible. The mnemonic box needs an answer first, so the tests concerned with it
// select an option before looking.
class MustStudyKnowledgeCardTest : public test::MustStudyPagesFixture {
 protected:
  // The page exists before its card is loaded, hence the wait for ready. A missing page or a load
  // that never finishes is only recorded as a failure, and callers still have to assert on the
  // pointer.
  MustStudySessionPageModel* openCard(int width = 900) {
    start(width);
    QQuickItem* page = openAt(QStringLiteral("/must-study/session?subjectId=sub-1&cardId=c1"),
                              QStringLiteral("mustStudySessionPage"));
    auto* vm = page ? page->findChild<MustStudySessionPageModel*>() : nullptr;
    EXPECT_TRUE(vm && test::waitUntil([&] { return vm->status() == "ready"; }));
    return vm;
  }
  int bulletsShown() {
    int count = 0;
    countVisible(view.get(), QStringLiteral("mustStudyBullet"), count);
    return count;
  }
  // Walks the visual children, which include delegates that a search by QObject parent can miss. A
  // hidden item ends its branch, because in Qt Quick its descendants are not visible either. The
  // count adds up through the reference, so the caller starts it at zero.
  static void countVisible(QQuickItem* item, const QString& name, int& count) {
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) ++count;
    for (QQuickItem* child : item->childItems()) countVisible(child, name, count);
  }
};

TEST_F(MustStudyKnowledgeCardTest, KeyPointsAreNumberedBulletedOnlyWhenSplitAndHighlightedInAnyCase) {
  MustStudyCard& card = deck.cards[0];
  card.title = QStringLiteral("进程调度");
  // The first point splits at the semicolon into two segments, and its keywords include a padded
  // one and a duplicate: both must match once, trimmed. The second has a lower-case keyword for
  // upper-case text. The third carries markup characters and no keywords.
  card.keyPoints = {
      MustStudyKeyPoint{QStringLiteral("概念"), QStringLiteral("定义：进程是资源分配的单位；线程是调度的单位"),
                        {QStringLiteral("进程"), QStringLiteral(" 资源分配 "), QStringLiteral("进程")}},
      MustStudyKeyPoint{QStringLiteral("算法"), QStringLiteral("FCFS 先来先服务"), {QStringLiteral("fcfs")}},
      MustStudyKeyPoint{QStringLiteral("提示"), QStringLiteral("<b>不</b>要混淆"), {}},
  };
  card.mnemonic = QStringLiteral("先来先服务，短者优先");
  // Content without a title still counts as a confusion and gets the general heading expected
  // further down.
  card.confusionTitle = QString();
  card.confusionContent = QStringLiteral("进程≠线程");
  auto* vm = openCard();
  ASSERT_TRUE(vm && visible("knowledge-visible"));

  const QVariantList points = vm->keyPoints();
  ASSERT_EQ(points.size(), 3);
  const QVariantMap first = points[0].toMap();
  EXPECT_EQ(first["number"], "1");
  EXPECT_EQ(first["bulleted"], true);
  const QVariantList segments = first["segments"].toList();
  ASSERT_EQ(segments.size(), 2);
  EXPECT_EQ(segments[0].toMap()["label"], "定义：");
  // The first colour goes to the label and the second to the keywords, while the text between them
  // stays unstyled.
  const QString styled = vm->styledSegment(segments[0].toMap(), QColor(Qt::black), QColor(Qt::blue));
  EXPECT_EQ(styled, "<b><font color=\"#000000\">定义：</font></b><b><font color=\"#0000ff\">进程</font></b>是"
                    "<b><font color=\"#0000ff\">资源分配</font></b>的单位");
  EXPECT_EQ(points[1].toMap()["bulleted"], false);
  EXPECT_EQ(vm->styledSegment(points[1].toMap()["segments"].toList()[0].toMap(), QColor(Qt::black),
                              QColor(Qt::blue)),
            "<b><font color=\"#0000ff\">FCFS</font></b> 先来先服务");
  EXPECT_EQ(vm->styledSegment(points[2].toMap()["segments"].toList()[0].toMap(), QColor(Qt::black),
                              QColor(Qt::blue)),
            "&lt;b&gt;不&lt;/b&gt;要混淆")
      << "text is escaped, never markup";
  // Both bullets belong to the first point; the other two points have a single segment each and
  // get none.
  EXPECT_EQ(bulletsShown(), 2);
  // The mnemonic waits below the quiz until it was answered.
  EXPECT_FALSE(shows("mustStudyMnemonic"));
  vm->selectOption(QStringLiteral("B"));
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  QQuickItem* mnemonic = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (mnemonic = visible("mustStudyMnemonic")) != nullptr; }));
  EXPECT_EQ(textOf("mustStudyMnemonicText"), "先来先服务，短者优先");
  EXPECT_EQ(textOf("mustStudyConfusionTitle"), "最容易混淆");
  EXPECT_EQ(textOf("mustStudyCardChip"), "必背第 1 题");
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A mnemonic that only restates the answer, without a confusion: no box at all.
TEST_F(MustStudyKnowledgeCardTest, AMnemonicThatIsOnlyTheAnswerShowsNoBox) {
  deck.cards[0].keyPoints.clear();
  deck.cards[0].mnemonic = QStringLiteral("答案：A");
  // A title alone is no confusion, because its content is empty. This is the reverse of a content
  // without a title, which does show.
  deck.cards[0].confusionTitle = QStringLiteral("易混点");
  auto* vm = openCard();
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->mnemonic(), "");
  EXPECT_FALSE(vm->hasConfusion());
  vm->selectOption(QStringLiteral("A"));
  // The box is hidden before an answer anyway, so its absence means something only once the card
  // is submitted.
  ASSERT_TRUE(test::waitUntil([&] { return vm->submitted(); }));
  EXPECT_FALSE(shows("mustStudyMnemonic"));
  EXPECT_FALSE(shows("mustStudyConfusionTitle"));
  EXPECT_FALSE(shows("mustStudyKeyPoint0"));
  vm->toggleKnowledge();
  EXPECT_TRUE(visible("knowledge-hidden"));
  // The recall side keeps a minimum height even though this card has no key points to give it any.
  EXPECT_GE(visible("knowledge-hidden")->height(), 172);
  EXPECT_TRUE(test::waitUntil([&] { return !shows("knowledge-visible"); })) << "the faces cross-fade, then one is left";
}

TEST_F(MustStudyKnowledgeCardTest, TheTitleSizeFollowsTheWindowAndTheTitlesLength) {
  // Only the length matters, so one character is repeated 21 times.
  deck.cards[0].title = QString(21, QChar(0x9898));
  auto* vm = openCard(540);
  ASSERT_TRUE(vm);
  QQuickItem* title = visible("mustStudyCardTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 22);
  // The width is an argument, so the wide case is computed for the same title without a second
  // window: 26 at 900 against 22 at 540.
  EXPECT_EQ(vm->titlePointSize(900), 26);
}

}  // namespace
}  // namespace pellbrook
