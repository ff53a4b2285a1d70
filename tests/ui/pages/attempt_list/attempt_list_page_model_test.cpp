#include "ui/pages/attempt_list/attempt_list_page_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

// Names are written into the practice location; the practice page must get
// them back as they were, whatever escapes their encoding holds.
TEST(AttemptListLocations, ThePracticePageGetsTheItemAndTheNameBack) {
  struct Case {
    QVariantMap arguments;
    const char* itemKey;  // the practice page's selection item
    const char* nameKey;  // where the attempt page keeps the name
    bool startIsNewSession;  // a start carries a fresh session id
  };
  const std::vector<Case> cases = {
      {{{"kind", "chapter"}, {"subjectId", "s1"}, {"chapterId", "c1"}}, "chapterId", "name", true},
      {{{"kind", "knowledgePoint"}, {"subjectId", "s1"}, {"knowledgePointId", "k1"}}, "knowledgePointId", "name", false},
      {{{"kind", "pastPaper"}, {"subjectId", "s1"}, {"testPaperId", "p1"}}, "testPaperId", "paperName", true},
  };
  const QStringList names = {QStringLiteral("TCP/IP 协议族"), QStringLiteral("数据表示"),
                             QStringLiteral("100% 命中 & 复习"), QStringLiteral("%1 与 %2F")};
  const qint64 now = 1797289379000;
  for (const Case& c : cases) {
    for (const QString& name : names) {
      SCOPED_TRACE(c.arguments.value("kind").toString().toStdString() + " " + name.toStdString());
      QVariantMap arguments = c.arguments;
      arguments.insert(QString::fromLatin1(c.nameKey), name);
      AttemptListPageModel vm(nullptr, arguments, nullptr);
      const QString item = arguments.value(QString::fromLatin1(c.itemKey)).toString();
      // The past papers' practice route reads its subject and name from the extra.
      const QVariantMap extra{{"subjectId", "s1"}, {"paperName", name}};

      struct Opened {
        const char* what;
        QString location;
        const char* idKey;
        std::optional<QString> id;
      };
      const std::vector<Opened> opened = {
          {"start", vm.startLocation(now), "sessionId",
           c.startIsNewSession ? std::optional<QString>(QString::number(now)) : std::nullopt},
          {"continue", vm.continueLocation(QStringLiteral("e1")), "examId", QStringLiteral("e1")}};
      for (const Opened& o : opened) {
        SCOPED_TRACE(o.what);
        AppRouter router(buildRouteTable());
        router.go(o.location, extra);
        const nav::PageSpec page = router.visiblePage();
        ASSERT_EQ(page.page, QStringLiteral("PracticePage")) << o.location.toStdString();
        EXPECT_EQ(page.arguments.value("title").toString(), name);
        EXPECT_EQ(page.arguments.value("selection").toMap().value("itemId").toString(), item);
        const QVariant id = page.arguments.value(QString::fromLatin1(o.idKey));
        EXPECT_EQ(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt, o.id);
      }
    }
  }
}

}  // namespace
}  // namespace pellbrook
