#pragma once

// The chapter road against the dev server through the app's own page models:
// the app's services over the dev server (DevServerAppTest) in a container,
// a router and the practice screen it opens.

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "support/dev_server_app_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/pages/practice/session/practice_session.h"

namespace pellbrook::test {

// The row of chapter `id` in the catalogue, a sub-chapter of the tree included.
inline QVariantMap chapterRow(const QVariantList& rows, const QString& id) {
  for (const QVariant& value : rows) {
    const QVariantMap row = value.toMap();
    if (row.value("id").toString() == id) return row;
    const QVariantMap sub = chapterRow(row.value("subChapters").toList(), id);
    if (!sub.isEmpty()) return sub;
  }
  return {};
}

// The statistics a catalogue row shows, in one line.
inline QString shownStatistics(const QVariantMap& row) {
  if (row.contains("detailText")) return row.value("detailText").toString();
  return row.value("countText").toString() + QLatin1Char(' ') + row.value("accuracyText").toString() +
         QLatin1Char(' ') + QString::number(row.value("progress").toDouble(), 'f', 3);
}

// The same line for `done` of `count` questions answered, `right` of them right.
inline QString expectedStatistics(bool tree, int count, int done, int right) {
  const double accuracy = done > 0 ? 100.0 * right / done : 0.0;
  if (tree) {
    return QStringLiteral("正确率: %1%  进度: %2/%3").arg(QString::number(accuracy, 'f', 0)).arg(done).arg(count);
  }
  return QStringLiteral("共 %1 题 正确率: %2% %3")
      .arg(count)
      .arg(QString::number(accuracy, 'f', 1), QString::number(static_cast<double>(done) / count, 'f', 3));
}

// The keys a user picks on a shown choice question to answer it right or wrong.
inline QString keysFor(const SessionQuestion* question, bool right) {
  QString rightKeys;
  QString wrongKey;
  for (const Answer& option : question ? question->answers : std::vector<Answer>{}) {
    if (option.isright != 0) rightKeys += option.key;
    else if (wrongKey.isEmpty()) wrongKey = option.key;
  }
  return right ? rightKeys : wrongKey;
}

class ChapterRoadFixture : public DevServerAppTest {
 protected:
  void SetUp() override {
    DevServerAppTest::SetUp();
    std::vector<state::Override> overrides = appOverrides();
    overrides.push_back(state::overrideWithValue(sharedPreferencesProvider, prefs));
    container = std::make_shared<state::Container>(std::move(overrides));
  }

  void TearDown() override {
    router.dispose();
    practice.reset();
    if (container) container->dispose();
    container.reset();
    DevServerAppTest::TearDown();
  }

  // A new account of `phone`, signed in through the app's own user notifier.
  void signUpAndSignIn(const QString& phone, const QString& password) {
    registerAccount(phone, password);
    auto user = container->read(currentUserProvider);
    ASSERT_TRUE(waitUntil([&] { return user->restored(); }));
    test::waitFor(user->login(phone, password));
    ASSERT_TRUE(user->signedIn());
  }

  // The subject the user picks, once the restored one has been read (which would replace it).
  void choose(const char* subjectId, const char* name) {
    test::waitFor(state::awaitFuture(*container, initialSubjectProvider));
    container->read(currentSubjectProvider)->set(Subject{QString::fromLatin1(subjectId), QString::fromUtf8(name), 1});
  }

  // The seed bank's chapter `id`: its name and how many questions it holds.
  void readSeedChapter(const Json& id, QString& name, int& total) {
    const Json chapter = devServer->seedBank().rows(
        "SELECT c.name AS name, (SELECT COUNT(*) FROM Question q WHERE q.chapterid = c.id) AS total "
        "FROM Chapter c WHERE c.id = ?",
        {id});
    ASSERT_EQ(chapter.size(), 1u);
    name = QString::fromStdString(chapter[0]["name"].get<std::string>());
    total = chapter[0]["total"].get<int>();
  }

  // The practice screen of the page the router shows, once its set is on screen.
  PracticePageModel& openPractice() {
    EXPECT_EQ(router.visiblePage().page, QStringLiteral("PracticePage"));
    practice = std::make_unique<PracticePageModel>(container, router.visiblePage().arguments, &router,
                                                    router.visibleEntryId());
    EXPECT_TRUE(waitUntil([&] {
      return practice->status() == QLatin1String("ready") && practice->notifier()->recordReady();
    })) << practice->status().toStdString() << " " << practice->errorText().toStdString();
    return *practice;
  }

  // Back from the practice screen; the page goes with its route.
  void leavePractice() {
    test::waitFor(practice->handleBackNavigation());
    practice.reset();
  }

  std::shared_ptr<state::Container> container;
  AppRouter router{buildRouteTable()};
  std::unique_ptr<PracticePageModel> practice;
};

}  // namespace pellbrook::test
