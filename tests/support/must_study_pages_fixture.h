#pragma once

// The must-study pages as the router shows them, over the test server's
// must-study endpoints: the deck the tests build is what the server sends,
// every uploaded event is acknowledged, and `offline` makes both calls fail.

#include <QQuickItem>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/json/json.h"
#include "data/areas/must_study/must_study_api_service.h"
#include "data/areas/must_study/must_study_cache_service.h"
#include "data/areas/must_study/must_study_controller.h"
#include "data/storage/user_data/key_value_service_sqlite.h"
#include "support/manual_ticker.h"
#include "support/must_study_decks.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"

namespace pellbrook::test {

class MustStudyPagesFixture : public RoutedPagesFixture {
 protected:
  static inline const QString kSubject = QStringLiteral("sub-1");

  void SetUp() override {
    RoutedPagesFixture::SetUp();
    server->setRequireAuth(false);
    server->on("GET", "/v1/auth/user",
               [](const RecordedRequest&) { return ScriptedReply::refuse(QStringLiteral("未登录")); });
    server->on("POST", "/v1/must-study/bootstrap", [this](const RecordedRequest&) {
      if (offline) return ScriptedReply::plain(Json{{"error", "unavailable"}}, 503);
      if (!refusal.isEmpty()) return ScriptedReply::plain(Json{{"success", false}, {"message", toStd(refusal)}});
      return ScriptedReply::plain(mustStudyBootstrapReply(deck, true));
    });
    server->on("POST", "/v1/must-study/events/batch", [this](const RecordedRequest& r) {
      if (offline) return ScriptedReply::plain(Json{{"error", "unavailable"}}, 503);
      Json items = Json::array();
      for (const Json& e : r.body["events"]) {
        const Json& request = e.contains("attempt") && !e["attempt"].is_null() ? e["attempt"] : e["state"];
        items.push_back(mustStudyItem(toQString(request["clientEventId"]), true));
      }
      return ScriptedReply::plain(Json{{"items", items}});
    });
  }

  void TearDown() override {
    view.reset();
    scope.reset();
    bootstrap.reset();
    // Work a released controller still has in flight ends before its database and client go.
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    RoutedPagesFixture::TearDown();
  }

  // The app, its router in a view `width` wide.
  void start(int width = 900) {
    ApiClient* c = client.get();
    showPages({mustStudyApiServiceProvider.overrideWith(
                   [c](state::Ref&) { return std::make_shared<MustStudyApiService>(*c); }),
               mustStudyRetryTickerProvider.overrideWith([](state::Ref&) -> std::function<std::shared_ptr<Ticker>()> {
                 return [] { return std::make_shared<ManualTicker>(); };
               })},
              width);
  }

  // The subject's controller, kept by whichever page shows it.
  std::shared_ptr<MustStudyController> controller() {
    return bootstrap->sharedContainer()->read(mustStudyControllerProvider(kSubject));
  }
  const MustStudyViewState& shown() { return controller()->state(); }

  // Opens `location` and waits for the item `name` to show.
  QQuickItem* openAt(const QString& location, const QString& name) {
    bootstrap->router()->go(location);
    return visible(name);
  }
  QQuickItem* visible(const QString& name) {
    QQuickItem* item = nullptr;
    waitUntil([&] {
      item = findVisibleQuickItem(view.get(), name);
      return item != nullptr;
    });
    return item;
  }
  bool shows(const QString& name) { return findVisibleQuickItem(view.get(), name) != nullptr; }
  QString textOf(const QString& name) {
    QQuickItem* item = visible(name);
    return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
  }

  // A deck whose card c1 has the options A to D, right answer `rightAnswer`.
  static MustStudySnapshot deckWithQuiz(int cards, const QString& rightAnswer) {
    MustStudySnapshot d = mustStudyDeck(cards);
    MustStudyQuiz& quiz = d.cards[0].quiz;
    quiz.rightAnswer = rightAnswer;
    quiz.stemHtml = QStringLiteral("<p>哪些是<b>对的</b>？</p>");
    quiz.options = {MustStudyQuizOption{QStringLiteral("D"), QStringLiteral("丁"), 4},
                    MustStudyQuizOption{QStringLiteral("a"), QStringLiteral("甲"), 1},
                    MustStudyQuizOption{QStringLiteral("B"), QStringLiteral("乙"), 2},
                    MustStudyQuizOption{QStringLiteral("C"), QStringLiteral("丙"), 3}};
    return d;
  }

  std::shared_ptr<MustStudyCacheService> cache() {
    return std::make_shared<MustStudyCacheService>(std::make_shared<KeyValueServiceSqlite>(userDb));
  }

  MustStudySnapshot deck = mustStudyDeck(12);
  bool offline = false;
  QString refusal;
};

}  // namespace pellbrook::test
