/*
 * Checks the material centre's page model against a small SQLite question bank, which supplies the
 * local catalogue, and a scripted server, which supplies the online manifest and the download
 * addresses. The fixture puts the services over both into a state container, and each model opened
 * from it merges the two sources into rows, chips, notices and busy marks that the tests read
 * back. Loads and address requests finish later, so a test waits for the model to settle before it
 * reads the result. The server's handlers look at the fixture's fields when a request arrives, so
 * delays, replies and refusals must be set before the call that sends it. Opened links, copied
 * text and messages end in recorders, and previews end in the router.
 */
#include "ui/pages/pdf_resources/pdf_resource_center_page_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/platform/clipboard.h"
#include "core/platform/external_links.h"
#include "support/api_service.h"
#include "data/areas/pdf_resources/pdf_resource_api_service.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/preferences_provider.h"
#include "data/storage/subject_providers.h"
#include "data/sqlite/sqlite_connection.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/recording_platform.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

const QString kMaterialList = QStringLiteral("/v1/pdf-resources/list");
const QString kMaterialUrl = QStringLiteral("/v1/pdf-resources/download-url");

// s1: papers p1 (one question), chapters c1 (three) and c2 (none), knowledge
// point k1 (two), and a chapter without a name; s2: one chapter.
const char* kMaterialBank = R"SQL(
  INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '中级 网络工程师', 2);
  INSERT INTO Chapter (id, name, subjectid, orderNum) VALUES
    ('c1', '第一章', 's1', 1), ('c2', '第二章', 's1', 2), ('c3', '', 's1', 3), ('c9', '网络基础', 's2', 1);
  INSERT INTO KnowledgePoint (id, name, subjectid, orderNum) VALUES ('k1', '进程管理', 's1', 1);
  INSERT INTO TestPaper (id, name, subjectid, orderNum) VALUES ('p1', '2023上午', 's1', 1);
  INSERT INTO Question (id, title, type, subjectid, chapterid, knowledgepointid, testpaperid) VALUES
    ('q1', '一', 0, 's1', 'c1', 'k1', 'p1'), ('q2', '二', 0, 's1', 'c1', 'k1', NULL),
    ('q3', '三', 0, 's1', 'c1', NULL, NULL), ('q9', '九', 0, 's2', 'c9', NULL, NULL);
)SQL";

// Sets only the fields that every item here has. With no hasDownload and no format, m-c1 is still
// expected to count as downloadable and to show as PDF, so the tests also cover those defaults.
Json material(const char* id, const char* category, const char* title) {
  return Json{{"id", id}, {"category", category}, {"title", title}};
}

// The online materials of s1: one for chapter c1 without a preview address,
// one for paper p1 with a PDF, a sprint sheet without a download, an audio page.
Json firstSubjectManifest() {
  Json c1 = material("m-c1", "chapter", "第一章讲义");
  // The chapter or paper id ties an item to a catalogue row: m-c1 is expected under the key
  // chapter:c1, with its own title instead of the bank's 第一章. An item without such an id gets a
  // row of its own, such as resource:m-sprint.
  c1["chapterId"] = "c1";
  Json p1 = material("m-p1", "paper", "真题解析");
  p1["testPaperId"] = "p1";
  p1["previewUrl"] = "http://127.0.0.1:9/p1.pdf";
  Json sprint = material("m-sprint", "sprint", "冲刺卷");
  // The item keeps its id and its preview address, so this flag alone must take it out of the
  // downloadable count.
  sprint["hasDownload"] = false;
  sprint["previewUrl"] = "http://127.0.0.1:9/sprint.pdf";
  Json audio = material("m-audio", "other", "第一讲");
  // The format says html, but the row is expected to carry the badge 音频 and the label 播放.
  audio["format"] = "html";
  audio["tags"] = Json::array({"音频"});
  audio["previewUrl"] = "http://127.0.0.1:9/audio.html";
  // The time is late in the UTC day: in a zone at UTC+1 or further east it is already 6 March. The
  // merge test expects 2024-03-05, so a conversion to local time would fail there.
  return Json{{"updatedAt", "2024-03-05T23:30:00Z"}, {"items", Json::array({c1, p1, sprint, audio})}};
}

class MaterialCentreTest : public test::ApiTestFixture {
 protected:
  // The order matters: the bank is written before it is opened, and db, points and subject must
  // exist before centreOverrides() puts them into the container.
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    test::writeQuestionBank(path, QString::fromUtf8(kMaterialBank));
    // Opened for writing because one test drops a table through this same connection.
    db = test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
    points = std::make_shared<KnowledgePointServiceSqlite>(db);
    subject = std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
    container = std::make_shared<state::Container>(centreOverrides(true));
    // The n-th list request takes the n-th delay and the n-th scripted reply. Past the end of
    // either list the delay is 0 and the reply is the subject's own manifest. With listDelays =
    // {0, 300} the first load is answered at once and the next one after 300 ms.
    server->on("POST", kMaterialList, [this](const test::RecordedRequest& r) {
      const std::string subjectId = r.body.value("subjectId", Json("")).get<std::string>();
      const int call = listCalls++;
      const int delay = call < int(listDelays.size()) ? listDelays[std::size_t(call)] : 0;
      if (call < int(listReplies.size())) return listReplies[std::size_t(call)].delayed(delay);
      if (subjectId == "s1") return test::ScriptedReply::ok(firstSubjectManifest()).delayed(delay);
      // Every subject other than s1 gets this single item and no updatedAt.
      return test::ScriptedReply::ok(Json{{"items", Json::array({material("m-s2", "other", "网络资料")})}})
          .delayed(delay);
    });
    server->on("POST", kMaterialUrl, [this](const test::RecordedRequest&) {
      // A refusal returns before the counter moves, so refused requests use up no entry of
      // urlDelays.
      if (urlRefusal) return test::ScriptedReply::refuse(*urlRefusal);
      const int call = urlCalls++;
      const int delay = call < int(urlDelays.size()) ? urlDelays[std::size_t(call)] : 0;
      return test::ScriptedReply::ok(Json{{"url", downloadUrl.toStdString()}}).delayed(delay);
    });
  }
  // The container goes first, while the server and client that its services were built over still
  // exist.
  void TearDown() override {
    container->dispose();
    container.reset();
    ApiTestFixture::TearDown();
  }

  // The centre's services over the test bank and server; the recording
  // clipboard or, without it, the system's.
  std::vector<state::Override> centreOverrides(bool recordingClipboard) {
    std::vector<state::Override> overrides{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(QStringLiteral("u1")),
        pdfResourceApiServiceProvider.overrideWith([this](state::Ref&) {
          return std::shared_ptr<PdfResourceApiService>(new PdfResourceApiService(*client));
        }),
        state::overrideWithValue(questionServiceProvider, std::make_shared<QuestionServiceSqlite>(db)),
        state::overrideWithValue(chapterServiceProvider, std::make_shared<ChapterServiceSqlite>(db)),
        state::overrideWithValue(testPaperServiceProvider, std::make_shared<TestPaperServiceSqlite>(db)),
        state::overrideWithValue(knowledgePointServiceProvider, points),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; }),
        state::overrideWithValue(externalLinkOpenerProvider, std::static_pointer_cast<ExternalLinkOpener>(opener))};
    // Without this override clipboardProvider keeps its default, which the last test reads back
    // through QGuiApplication.
    if (recordingClipboard) {
      overrides.push_back(state::overrideWithValue(clipboardProvider, std::static_pointer_cast<Clipboard>(clipboard)));
    }
    return overrides;
  }

  // Returns while the first load may still be running, for tests that act during it. The messages
  // are collected only from here on, after the constructor has returned, and the connection ends
  // with the model.
  std::unique_ptr<PdfResourceCenterPageModel> openCentre(const QString& category = {}) {
    auto vm = std::make_unique<PdfResourceCenterPageModel>(container, &router, category);
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    return vm;
  }
  std::unique_ptr<PdfResourceCenterPageModel> loadedCentre(const QString& category = {}) {
    auto vm = openCentre(category);
    settle(*vm);
    return vm;
  }
  // Both conditions are needed: a first load shows as the status "loading", while a refresh leaves
  // the status at "ready" and shows only in refreshing(). A timeout is recorded as a failure but
  // returns only from this helper, so the calling test runs on.
  static void settle(const PdfResourceCenterPageModel& vm) {
    ASSERT_TRUE(test::waitUntil([&] { return vm.status() != "loading" && !vm.refreshing(); }));
  }
  // Returns an empty map when no row has the key, which lets a test check for absence with
  // isEmpty(). Rows hidden by a chip or a keyword count as absent too.
  static QVariantMap shownRow(const PdfResourceCenterPageModel& vm, const QString& key) {
    for (const QVariant& r : vm.rows()) {
      if (r.toMap().value("key").toString() == key) return r.toMap();
    }
    return {};
  }
  // Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
  // the content.
  static QStringList shownKeys(const PdfResourceCenterPageModel& vm) {
    QStringList keys;
    for (const QVariant& r : vm.rows()) keys << r.toMap().value("key").toString();
    return keys;
  }
  // A missing chip gives an empty map, whose count reads as 0. The check for eight chips is
  // therefore what tells a missing chip from an empty one.
  static QVariantMap chip(const PdfResourceCenterPageModel& vm, const QString& key) {
    for (const QVariant& c : vm.chips()) {
      if (c.toMap().value("key").toString() == key) return c.toMap();
    }
    return {};
  }

  // Must stay above path, which is initialised from it; members are built in the order of their
  // declaration.
  test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<KnowledgePointServiceSqlite> points;
  // The container hands out this same notifier, so set() on it changes the subject under an open
  // page.
  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
  std::shared_ptr<test::RecordingClipboard> clipboard = std::make_shared<test::RecordingClipboard>();
  std::shared_ptr<state::Container> container;
  // Models hold a plain pointer to it. As a member of the fixture it outlives the models, which
  // are local to the test bodies.
  AppRouter router{buildRouteTable()};
  QStringList messages;
  // Doubles as the index into listDelays and listReplies. A test that scripts a new sequence has
  // to set it back to 0.
  int listCalls = 0;
  std::vector<int> listDelays;
  std::vector<test::ScriptedReply> listReplies;  // the first replies, in order; then the subject's manifest
  // Read for each address request, so a test can change it between two downloads.
  QString downloadUrl = QStringLiteral("http://127.0.0.1:9/file.pdf");
  int urlCalls = 0;
  std::vector<int> urlDelays;  // per address request, in order
  // While set, every address request is refused with this text.
  std::optional<QString> urlRefusal;
};

TEST_F(MaterialCentreTest, CatalogueAndManifestMergeIntoOneCountedList) {
  auto vm = loadedCentre();
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(vm->subjectName(), QStringLiteral("中级 软件设计师"));
  // Four catalogue rows and four online items make six rows, because m-c1 and m-p1 merge into
  // chapter:c1 and paper:p1. The chapter c3 has no name and c9 belongs to s2, so neither may
  // appear.
  EXPECT_EQ(shownKeys(*vm), (QStringList{"paper:p1", "chapter:c1", "chapter:c2", "knowledge:k1", "resource:m-sprint",
                                         "resource:m-audio"}));
  EXPECT_EQ(vm->totalCount(), 6);
  // Four rows carry an online id, but the sprint sheet has no download.
  EXPECT_EQ(vm->downloadableCount(), 3);
  EXPECT_EQ(vm->updatedText(), QStringLiteral("2024-03-05"));
  EXPECT_EQ(vm->notice(), QString());

  const QVariantMap c1 = shownRow(*vm, "chapter:c1");
  EXPECT_EQ(c1.value("title"), QStringLiteral("第一章讲义"));
  // The count comes from the bank, where q1, q2 and q3 belong to c1; the manifest holds no counts.
  EXPECT_EQ(c1.value("meta"), QStringLiteral("章节 · 3题"));
  EXPECT_EQ(c1.value("placeholder"), false);
  EXPECT_EQ(c1.value("format"), QStringLiteral("PDF"));
  const QVariantMap c2 = shownRow(*vm, "chapter:c2");
  // A placeholder is a catalogue row that no online item matched. It stays in the list, but with
  // neither a preview nor a download.
  EXPECT_EQ(c2.value("placeholder"), true);
  EXPECT_EQ(c2.value("previewLabel"), QStringLiteral("暂无预览"));
  EXPECT_EQ(c2.value("downloadLabel"), QStringLiteral("暂无资料"));
  EXPECT_EQ(c2.value("canPreview"), false);
  EXPECT_EQ(c2.value("downloadable"), false);
  EXPECT_EQ(shownRow(*vm, "resource:m-sprint").value("downloadLabel"), QStringLiteral("暂无资料"));
  const QVariantMap audio = shownRow(*vm, "resource:m-audio");
  EXPECT_EQ(audio.value("previewLabel"), QStringLiteral("播放"));
  EXPECT_EQ(audio.value("downloadLabel"), QStringLiteral("浏览器"));
  EXPECT_EQ(audio.value("format"), QStringLiteral("音频")) << "the badge is in words users read";
}

TEST_F(MaterialCentreTest, ChipsCountEveryRowWhateverTheKeyword) {
  auto vm = loadedCentre();
  // The empty key is the chip for everything, and its 6 is the sum of the others: 1 + 2 + 1 + 1 +
  // 0 + 0 + 1. Chips without rows are still shown, with a count of 0.
  const std::vector<std::pair<QString, int>> counts = {{"", 6}, {"paper", 1}, {"chapter", 2}, {"knowledge", 1},
                                                       {"sprint", 1}, {"fill_blank", 0}, {"mind_map", 0},
                                                       {"other", 1}};
  // The second keyword hides every row, so a count taken from the filtered list instead of the
  // full one would drop to 0 here.
  for (const QString& keyword : {QString(), QStringLiteral("不存在的词")}) {
    vm->setKeyword(keyword);
    ASSERT_EQ(vm->chips().size(), 8);
    EXPECT_EQ(vm->chips().front().toMap().value("label"), QStringLiteral("全部"));
    for (const auto& [key, count] : counts) {
      EXPECT_EQ(chip(*vm, key).value("count").toInt(), count) << key.toStdString() << " / " << keyword.toStdString();
    }
  }
  EXPECT_TRUE(vm->rows().isEmpty());  // the keyword matches nothing
  vm->clearKeyword();
  EXPECT_EQ(vm->rows().size(), 6);
}

TEST_F(MaterialCentreTest, ChipsAndKeywordNarrowTheList) {
  struct Case {
    const char* name;
    QString category;
    QString keyword;
    QStringList keys;
  };
  // 试卷 is in neither the title nor the name of p1, so only its category label can match. The
  // spaces around 音频 must be trimmed before the search, and the title 第一讲 does not contain the
  // word. 讲义 leaves out c2, whose name is 第二章.
  const Case cases[] = {
      {"a chip", "chapter", "", {"chapter:c1", "chapter:c2"}},
      {"a keyword over labels", "", "试卷", {"paper:p1"}},
      {"a keyword over tags", "", " 音频 ", {"resource:m-audio"}},
      {"a chip and a keyword", "chapter", "讲义", {"chapter:c1"}},
      {"a chip without rows", "mind_map", "", {}},
  };
  auto vm = loadedCentre();
  for (const Case& c : cases) {
    // One model serves all the cases, so both filters are set each time; an empty value clears
    // what the case before left behind.
    vm->selectCategory(c.category);
    vm->setKeyword(c.keyword);
    EXPECT_EQ(vm->selectedCategory(), c.category) << c.name;
    EXPECT_EQ(shownKeys(*vm), c.keys) << c.name;
  }
  vm->selectCategory("chapter");
  vm->selectCategory("chapter");  // choosing the selected chip keeps it
  EXPECT_EQ(vm->selectedCategory(), QStringLiteral("chapter"));
}

TEST_F(MaterialCentreTest, TheRoutesCategoryIsTheStartingChip) {
  // The route spells two categories in camel case, while the model's keys use underscores:
  // fillBlank has to become fill_blank.
  const std::vector<std::pair<QString, QString>> cases = {
      {"", ""}, {"paper", "paper"}, {"chapter", "chapter"}, {"fillBlank", "fill_blank"}, {"mindMap", "mind_map"},
      {"other", "other"}};
  for (const auto& [argument, selected] : cases) {
    // The chip is checked without waiting for the load, so it must be chosen in the constructor.
    // The model is then destroyed at the end of each turn, possibly with its load still under way.
    auto vm = openCentre(argument);
    EXPECT_EQ(vm->selectedCategory(), selected) << argument.toStdString();
  }
}

TEST_F(MaterialCentreTest, WithoutTheManifestTheCatalogueStandsAloneWithANotice) {
  // Only the manifest request fails; the bank can still be read. The notice is a fixed sentence of
  // the page and not the server's text.
  listReplies = {test::ScriptedReply::refuse(QStringLiteral("服务维护中"))};
  auto vm = loadedCentre();
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(vm->notice(), QStringLiteral("在线资料清单加载失败，已显示本地目录"));
  EXPECT_EQ(vm->updatedText(), QStringLiteral("本地目录"));
  // Download ids come from the manifest alone, so without it no row can be downloaded, and every
  // row becomes a placeholder.
  EXPECT_EQ(vm->downloadableCount(), 0);
  EXPECT_EQ(shownKeys(*vm), (QStringList{"paper:p1", "chapter:c1", "chapter:c2", "knowledge:k1"}));
  for (const QVariant& row : vm->rows()) {
    EXPECT_TRUE(row.toMap().value("placeholder").toBool());
    EXPECT_EQ(row.toMap().value("previewLabel"), QStringLiteral("暂无预览"));
  }
}

TEST_F(MaterialCentreTest, AnUnreadableCatalogueKeepsTheRowsAndSaysWhy) {
  auto vm = loadedCentre();
  ASSERT_EQ(vm->totalCount(), 6);
  // The next catalogue read fails on the missing table while the server would still answer. Unlike
  // a lost manifest, this must leave the six rows of the first load in place.
  test::waitFor(db->run([](SqliteConnection& c) { c.executeScript(QStringLiteral("DROP TABLE KnowledgePoint;")); }));
  vm->refresh();
  settle(*vm);
  EXPECT_EQ(vm->notice(), QStringLiteral("资料加载失败：本地数据暂时无法读取，请重试或重启应用"));
  EXPECT_EQ(vm->totalCount(), 6);
  EXPECT_EQ(vm->status(), "ready");
}

TEST_F(MaterialCentreTest, WithoutASubjectThePageAsksForOne) {
  // Cleared before the model opens, so no load for s1 can have started and the request count must
  // stay at 0.
  subject->set(std::nullopt);
  auto vm = loadedCentre();
  EXPECT_EQ(vm->status(), "empty");
  EXPECT_EQ(vm->notice(), QStringLiteral("请先选择科目"));
  EXPECT_EQ(server->requestCount(kMaterialList), 0);
}

TEST_F(MaterialCentreTest, PullToRefreshKeepsTheListWhileTheHeaderSpins) {
  auto vm = loadedCentre();
  // The first load has already used index 0, so the refresh is call 1 and waits 300 ms.
  listDelays = {0, 300};
  vm->refresh();
  // Read straight after the call, with no events run in between: refresh() must set the flag
  // itself, and the status must not fall back to "loading", which would hide the list.
  EXPECT_TRUE(vm->refreshing());
  EXPECT_EQ(vm->status(), "ready");
  EXPECT_EQ(vm->totalCount(), 6);
  settle(*vm);
  EXPECT_EQ(server->requestCount(kMaterialList), 2);
}

TEST_F(MaterialCentreTest, SwitchingTheSubjectDuringALoadShowsOnlyTheNewSubject) {
  listDelays = {300};
  auto vm = openCentre();
  // Switching only after the server has the first request makes sure that a load for s1 is really
  // under way.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kMaterialList) == 1; }));
  subject->set(Subject{"s2", "中级 网络工程师", 2});
  // The test never calls refresh(), so the second request has to come from the change of subject
  // itself.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kMaterialList) == 2; }));
  settle(*vm);
  // 400 ms outlasts the 300 ms delay of the first reply. Without the wait, the checks could pass
  // before the stale reply had its chance to overwrite the rows.
  QTest::qWait(400);  // the first subject's late reply has come and gone
  EXPECT_EQ(shownKeys(*vm), (QStringList{"chapter:c9", "resource:m-s2"}));
  EXPECT_EQ(vm->subjectName(), QStringLiteral("中级 网络工程师"));
  EXPECT_EQ(vm->notice(), QString());
  EXPECT_EQ(vm->status(), "ready");
}

TEST_F(MaterialCentreTest, OfTwoLoadsForOneSubjectTheLastStartedWins) {
  Json older = firstSubjectManifest();
  // If this list won, there would be five rows, the four of the catalogue and resource:m-old, so
  // both the total and the key would give it away.
  older["items"] = Json::array({material("m-old", "other", "旧资料")});
  struct Case {
    const char* name;
    test::ScriptedReply olderReply;
  };
  const Case cases[] = {
      {"an older list", test::ScriptedReply::ok(older)},
      {"an older failure notice", test::ScriptedReply::refuse(QStringLiteral("服务维护中"))},
  };
  for (const Case& c : cases) {
    // The replies and delays are looked up by call number, so each case starts counting again:
    // call 0 is the first load, call 1 the slow refresh with the older reply, and call 2 the fast
    // refresh, which gets the normal manifest.
    listCalls = 0;
    listReplies = {test::ScriptedReply::ok(firstSubjectManifest()), c.olderReply};
    listDelays = {0, 400, 0};
    auto vm = loadedCentre();
    vm->refresh();  // slow
    vm->refresh();  // fast: started last
    // The count of 3 shows that both refreshes reached the server. The flag must go down with the
    // newer one, although the slow one is still waiting for its answer.
    ASSERT_TRUE(test::waitUntil([&] { return listCalls == 3 && !vm->refreshing(); })) << c.name;
    // 500 ms is longer than the slow reply's 400 ms, so the checks below run after it has arrived.
    QTest::qWait(500);  // the slow one answers
    EXPECT_EQ(vm->notice(), QString()) << c.name;
    EXPECT_EQ(vm->totalCount(), 6) << c.name;
    EXPECT_TRUE(shownRow(*vm, "resource:m-old").isEmpty()) << c.name;
    EXPECT_FALSE(vm->refreshing()) << c.name;
  }
}

TEST_F(MaterialCentreTest, BusyMarksBelongToOneRowAndOneAction) {
  // By order of request: the download of c1 takes 2000 ms, then the preview of c1 and the download
  // of p1 are answered at once.
  urlDelays = {2000, 0, 0};  // the first address asked for comes last
  auto vm = loadedCentre();
  vm->download("chapter:c1");
  vm->download("chapter:c1");  // pressed again while busy: no second request
  // The mark is visible before any event has run, so download() must set it before it waits for
  // the server. The second press depends on that.
  EXPECT_TRUE(shownRow(*vm, "chapter:c1").value("downloadBusy").toBool());
  vm->preview("chapter:c1");  // no preview address: the address is asked for
  // The action is passed with its leading colon; the row's key and the action together name one
  // mark.
  EXPECT_TRUE(vm->isBusy("chapter:c1", ":download"));
  EXPECT_TRUE(vm->isBusy("chapter:c1", ":preview"));
  EXPECT_FALSE(vm->isBusy("paper:p1", ":download"));
  // The preview ends first: the download's mark stays.
  ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy("chapter:c1", ":preview"); }));
  EXPECT_TRUE(vm->isBusy("chapter:c1", ":download"));
  EXPECT_TRUE(shownRow(*vm, "chapter:c1").value("downloadBusy").toBool());
  EXPECT_FALSE(shownRow(*vm, "chapter:c1").value("previewBusy").toBool());
  // Another row's download starts and ends on its own.
  vm->download("paper:p1");
  EXPECT_TRUE(vm->isBusy("paper:p1", ":download"));
  ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy("paper:p1", ":download"); }));
  EXPECT_TRUE(vm->isBusy("chapter:c1", ":download"));
  ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy("chapter:c1", ":download"); }));
  // The download and the preview of c1 and the download of p1 make three requests; the repeated
  // press added none. Only the two downloads reach the opener, because a preview goes to the
  // router.
  EXPECT_EQ(server->requestCount(kMaterialUrl), 3);
  EXPECT_EQ(opener->opened.size(), 2);
}

TEST_F(MaterialCentreTest, ADownloadChangesOnlyItsOwnRowSoTheListKeepsItsPlace) {
  auto vm = loadedCentre();
  RowListModel* rows = vm->rowModel();
  const int at = rows->indexOfKey(QStringLiteral("paper:p1"));
  ASSERT_GE(at, 0);
  // The spies are attached after the load has settled, so they count only what the download
  // causes. A reset, removal or insertion would make a list view lose its scroll position.
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
  vm->download("paper:p1");
  ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy("paper:p1", ":download"); }));
  EXPECT_EQ(reset.count() + removed.count() + inserted.count(), 0);
  EXPECT_EQ(changed.count(), 2);  // busy, then free again
  // The first argument of dataChanged is the top left index of the change, so its row must be that
  // of the pressed entry both times.
  for (const QList<QVariant>& change : changed) EXPECT_EQ(change.at(0).value<QModelIndex>().row(), at);
}

TEST_F(MaterialCentreTest, OnlyWebAddressesGoToTheBrowser) {
  struct Case {
    const char* name;
    QString url;
    // What the opener reports once it is asked. It makes no difference when the address never gets
    // that far.
    bool browserOpens;
    // Whether the address is handed to the opener at all; expected only for http and https.
    bool opened;
  };
  const Case cases[] = {
      {"http", "http://127.0.0.1:9/a.pdf", true, true},
      {"https", "https://files.example.test/a.pdf", true, true},
      {"the browser fails", "http://127.0.0.1:9/a.pdf", false, true},
      {"another scheme", "file:///etc/passwd", true, false},
      {"a script", "javascript:alert(1)", true, false},
      {"no scheme", "files/a.pdf", true, false},
  };
  auto vm = loadedCentre();
  for (const Case& c : cases) {
    // The recorders add up across cases, so each one starts empty.
    opener->opened.clear();
    opener->works = c.browserOpens;
    clipboard->copied.clear();
    messages.clear();
    downloadUrl = c.url;
    vm->download("paper:p1");
    // The checks below rely on the link, the copy and the message all being done by the time the
    // busy mark is gone.
    ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy("paper:p1", ":download"); })) << c.name;
    // The address is copied when the opener failed or was never asked. For "the browser fails" the
    // opener records one address, and the copy and the message still follow.
    const bool copied = !(c.browserOpens && c.opened);
    EXPECT_EQ(opener->opened.size(), c.opened ? 1 : 0) << c.name;
    EXPECT_EQ(clipboard->copied, copied ? QStringList{c.url} : QStringList()) << c.name;
    EXPECT_EQ(messages, copied ? QStringList{"打开失败，链接已复制到粘贴板"} : QStringList()) << c.name;
  }
}

TEST_F(MaterialCentreTest, ADownloadWithoutAnAddressSaysWhy) {
  struct Case {
    const char* name;
    QString key;
    std::optional<QString> refusal;
    QString message;
    // 0 means that the model answers from the row itself without asking the server.
    int requests;
  };
  const Case cases[] = {
      {"the server has no download", "resource:m-sprint", std::nullopt, "暂无下载资料", 0},
      {"a catalogue placeholder", "chapter:c2", std::nullopt, "暂无下载资料", 0},
      {"the server refuses", "paper:p1", QStringLiteral("资料已下架"), "资料已下架", 1},
  };
  auto vm = loadedCentre();
  for (const Case& c : cases) {
    server->clearRequests();
    messages.clear();
    urlRefusal = c.refusal;
    vm->download(c.key);
    // Waits for the message and not for the busy mark, because the first two cases send no request
    // that a mark could stand for.
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); })) << c.name;
    EXPECT_EQ(messages, QStringList{c.message}) << c.name;
    EXPECT_EQ(server->requestCount(kMaterialUrl), c.requests) << c.name;
    EXPECT_TRUE(opener->opened.isEmpty()) << c.name;
  }
}

TEST_F(MaterialCentreTest, PreviewOpensTheTargetOrAsksForTheAddressFirst) {
  struct Case {
    const char* name;
    QString key;
    QVariantMap args;  // none: no navigation
    int requests;
    QString message;
  };
  // paper:p1 has its own preview address and needs no request. chapter:c1 has none, so the
  // download address is fetched and shown under the row's title. chapter:c2 has nothing online and
  // stays on the page.
  const Case cases[] = {
      {"a pdf address", "paper:p1",
       {{"title", "真题解析"}, {"url", "http://127.0.0.1:9/p1.pdf"}, {"format", "pdf"}}, 0, ""},
      {"no target: the download address", "chapter:c1",
       {{"title", "第一章讲义"}, {"url", "http://127.0.0.1:9/file.pdf"}, {"format", "pdf"}}, 1, ""},
      {"a placeholder", "chapter:c2", {}, 0, "暂无可预览资料"},
  };
  for (const Case& c : cases) {
    // The first two cases leave the router on the preview page, so each case goes back to the list
    // first.
    router.go(QStringLiteral("/pdf-resources"));
    server->clearRequests();
    messages.clear();
    auto vm = loadedCentre();
    vm->preview(c.key);
    ASSERT_TRUE(test::waitUntil([&] { return !vm->isBusy(c.key, ":preview"); })) << c.name;
    // Runs what is still queued before the router and the messages are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(server->requestCount(kMaterialUrl), c.requests) << c.name;
    EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
    if (c.args.isEmpty()) {
      EXPECT_EQ(router.visiblePage().page, QStringLiteral("PdfResourceCenterPage")) << c.name;
    } else {
      EXPECT_EQ(router.visiblePage(), (nav::PageSpec{"PdfResourcePreviewPage", c.args})) << c.name;
    }
  }
}

TEST_F(MaterialCentreTest, APreviewWhoseAddressFailsStaysWithAMessage) {
  // The server's own words are expected in the message, unlike the fixed notice for a failed list.
  urlRefusal = QStringLiteral("暂无下载链接");
  router.go(QStringLiteral("/pdf-resources"));
  auto vm = loadedCentre();
  vm->preview("chapter:c1");
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"暂无下载链接"});
  // The mark must go on failure too; left in place, it would keep the row busy and block another
  // try.
  EXPECT_FALSE(vm->isBusy("chapter:c1", ":preview"));
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("PdfResourceCenterPage"));
}

TEST_F(MaterialCentreTest, AnAddressTheBrowserCannotOpenIsOnTheRealClipboard) {
  // The container made in SetUp() carries the recording clipboard, so it is replaced by one
  // without that override. TearDown() then disposes of the new one.
  container->dispose();
  container = std::make_shared<state::Container>(centreOverrides(false));
  // Not a web address, so the opener is never asked and the text goes to the clipboard, here the
  // one of the running application.
  downloadUrl = QStringLiteral("magnet:?xt=urn:btih:pellbrook");
  auto vm = loadedCentre();
  vm->download("paper:p1");
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), downloadUrl);
  EXPECT_TRUE(opener->opened.isEmpty());
}

}  // namespace
}  // namespace pellbrook
