/*
 * Serves the market and account endpoints from the fixture's own fields, so a purchase or a
 * changed balance shows in the next reply. SetUp stores member tokens, builds the container over
 * the real service wrappers, fills the market and registers the routes. Tests then set the refusal
 * and delay fields to steer single endpoints, and call restoreUser when they need a particular
 * kind of caller signed in.
 */
#pragma once

// A test server's resource market kept in memory (rows, categories, the
// user's purchases and uploads, a gold balance), a container whose market and
// account wrappers talk to it, a recording link opener and a router.

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <memory>
#include <vector>

#include "core/json/json.h"
#include "core/platform/external_links.h"
#include "core/state/container.h"
#include "support/api_service.h"
#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "support/api_test_fixture.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook::test {

class ResourceMarketFixture : public ApiTestFixture {
 public:
  // nobody has no tokens and no saved user; the others have both. guest differs from member in its
  // token flag, blankNickname in a nickname made only of spaces.
  enum class Caller { nobody, guest, blankNickname, member };

 protected:
  static inline const QString kList = QStringLiteral("/v1/resources");
  static inline const QString kCategories = QStringLiteral("/v1/resources/categories");
  static inline const QString kPurchased = QStringLiteral("/v1/resources/purchased");
  static inline const QString kUploaded = QStringLiteral("/v1/resources/uploaded");
  static inline const QString kUser = QStringLiteral("/v1/auth/user");

  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), /*guest=*/false);
    ApiClient* c = client.get();
    opener = std::make_shared<RecordingOpener>();
    // The opener still records each link it is given while it reports failure, so tests can check
    // what was tried.
    opener->works = false;  // no cloud-disk client installed
    std::vector<state::Override> overrides{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        resourceApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<ResourceApiService>(*c); }),
        authApiServiceProvider.overrideWith([c](state::Ref&) { return std::make_shared<AuthApiService>(*c); }),
        state::overrideWithValue(externalLinkOpenerProvider, std::shared_ptr<ExternalLinkOpener>(opener)),
        currentUserWithoutAnalytics()};
    // The virtual call runs inside SetUp, so a derived fixture's version is used, but anything
    // that fixture creates after calling this SetUp does not exist yet.
    for (state::Override& more : moreOverrides()) overrides.push_back(std::move(more));
    container = std::make_shared<state::Container>(std::move(overrides));
    // r1, r2 and r3 cost 10, 20 and 30, all within the starting balance of 100.
    for (int i = 1; i <= 3; ++i) rows.push_back(resource(QStringLiteral("r%1").arg(i), 10 * i));
    scriptArea();
  }
  void TearDown() override {
    // The container's services hold the raw client pointer, so it goes before the base fixture is
    // torn down.
    container.reset();
    ApiTestFixture::TearDown();
  }

  // What a fixture built on this one puts into the container besides.
  virtual std::vector<state::Override> moreOverrides() { return {}; }

  static std::string toStd(const QString& text) { return text.toStdString(); }

  // Built anew on each call, so the user endpoint reports the balance left after a purchase.
  Json userJson() const { return Json{{"id", "u1"}, {"nickname", toStd(nickname)}, {"gold", gold}}; }
  // Puts tokens and the saved user in place, then restarts the current-user provider and waits for
  // it to finish restoring. A failed ASSERT leaves only this function, and the calling test goes
  // on.
  void restoreUser(Caller caller) {
    const bool someone = caller != Caller::nobody;
    nickname = caller == Caller::blankNickname ? QStringLiteral("  ") : QStringLiteral("小青");
    if (someone) {
      storeTokens(server->issueTokens(), /*guest=*/caller == Caller::guest);
      prefs->setString(QStringLiteral("user_data"), QString::fromStdString(userJson().dump()));
    } else {
      pellbrook::test::waitFor(SecureStorageService::clearTokens());
      prefs->remove(QStringLiteral("user_data"));
    }
    // Storage must be complete before this point, because the notifier read next restores itself
    // from it.
    container->invalidate(currentUserProvider);
    auto user = container->read(currentUserProvider);
    ASSERT_TRUE(waitUntil([&] { return user->restored(); }));
    ASSERT_EQ(user->signedIn(), someone);
  }

  // A resource on sale; `bought` shows its address.
  static Json resource(const QString& id, int price, bool bought = false) {
    // Before purchase the address and its code are null rather than absent, so both kinds of row
    // have the same keys.
    return Json{{"id", toStd(id)},
                {"title", toStd("资源 " + id)},
                {"showContent", "介绍"},
                {"yunPath", bought ? Json(toStd("https://pan.example/s/" + id)) : Json(nullptr)},
                {"yunPwd", bought ? Json("ab12") : Json(nullptr)},
                {"yunCapture", ""},
                {"gold", price},
                {"createUser", "卖家"},
                {"buyCout", 2}};
  }

  void scriptArea() {
    server->on("GET", kUser, [this](const RecordedRequest&) { return ScriptedReply::ok(userJson()); });
    server->on("GET", kCategories, [this](const RecordedRequest&) {
      Json list = Json::array();
      list.push_back(Json{{"id", "7"}, {"name", "历年真题"}});
      list.push_back(Json{{"id", "8"}, {"name", "学习资料"}});
      return categoriesRefused ? ScriptedReply::refuse(QStringLiteral("分类暂不可用")) : ScriptedReply::ok(list);
    });
    server->on("GET", kList, [this](const RecordedRequest& r) {
      if (!marketRefusal.isEmpty()) return ScriptedReply::refuse(marketRefusal);
      Json page = Json::array();
      // Pages hold ten rows whatever size is asked: with 12 rows, index 0 gives rows 0 to 9, index
      // 1 gives rows 10 and 11, and index 2 an empty list. Text that is not a number reads as
      // index 0.
      const int index = r.queryText("pageIndex").toInt();
      for (std::size_t i = std::size_t(index) * 10; i < rows.size() && i < std::size_t(index + 1) * 10; ++i) {
        page.push_back(rows[i]);
      }
      return ScriptedReply::ok(page);
    });
    server->on("POST", "/v1/resources/:id/buy", [this](const RecordedRequest& r) {
      // Refused before anything changes, so the balance and the purchases stay as they were.
      if (!buyRefusal.isEmpty()) return ScriptedReply::refuse(buyRefusal);
      const QString id = r.param(QStringLiteral("id"));
      Json item;
      for (Json& row : rows) {
        if (QString::fromStdString(row["id"].get<std::string>()) == id) item = row;
      }
      // The id must name an entry of `rows`, since the price comes from the row found. Buying r2
      // takes the balance from 100 to 80. The market row itself keeps its null address; only the
      // copy in `purchased` shows it.
      gold -= item["gold"].get<qint64>();
      Json bought = resource(id, int(item["gold"].get<qint64>()), true);
      purchased.push_back(bought);
      ScriptedReply reply;
      // This endpoint answers with a success flag and the item under msg, so the reply is built by
      // hand instead of through ScriptedReply::ok.
      reply.json = Json{{"success", true}, {"msg", bought}};
      return reply;
    });
    // A buyer's report of a dead share: kept, or refused.
    server->on("POST", "/v1/resources/:id/feedback", [this](const RecordedRequest& r) {
      if (!reportRefusal.isEmpty()) return ScriptedReply::refuse(reportRefusal).delayed(reportDelayMs);
      // The report is kept before the delay starts, so it is visible while the reply is pending.
      // Reporting the same resource twice gives two entries, rep-1 and rep-2.
      reports.push_back(r.param(QStringLiteral("id")));
      return ScriptedReply::ok(Json{{"reportId", "rep-" + std::to_string(reports.size())}}).delayed(reportDelayMs);
    });
    server->on("GET", kPurchased, [this](const RecordedRequest&) {
      // listRefusal affects the purchases alone; the uploads below are still served.
      if (!listRefusal.isEmpty()) return ScriptedReply::refuse(listRefusal);
      Json list = Json::array();
      for (const Json& item : purchased) list.push_back(item);
      return ScriptedReply::ok(list);
    });
    server->on("GET", kUploaded, [this](const RecordedRequest&) {
      Json list = Json::array();
      for (const Json& item : uploaded) list.push_back(item);
      return ScriptedReply::ok(list);
    });
  }

  // Reads the clipboard of the running application, where text from an earlier test can remain
  // until something replaces it.
  static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

  std::shared_ptr<state::Container> container;
  std::shared_ptr<RecordingOpener> opener;
  AppRouter router{buildRouteTable()};
  std::vector<Json> rows;
  std::vector<Json> purchased;
  std::vector<Json> uploaded;
  QString nickname = QStringLiteral("小青");
  qint64 gold = 100;
  QString buyRefusal;
  QString listRefusal;
  QString marketRefusal;  // every market page refused with it
  QString reportRefusal;
  int reportDelayMs = 0;
  QStringList reports;  // the resources reported, in order
  bool categoriesRefused = false;
};

}  // namespace pellbrook::test
