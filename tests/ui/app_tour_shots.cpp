// Saves a PNG of every page the app has, as the running app shows it (window
// frame, title bar, shell), against the dev server started here on 127.0.0.1
// with a scratch data folder: in the "Default" and "夜间" themes at 1920 × 1080,
// and the main pages again at 900 × 600. Some pages are also shown in a
// state (an answered question, the answer card, a dialog, a snack bar) that
// the tour reaches as a user would, by key presses and clicks.
// Run under a virtual display, with the software scene graph:
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     PELLBROOK_REDUCED_MOTION=1 build/tests/app_tour_shots docs/screenshots/pages
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <functional>
#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "app_bootstrap/startup_host.h"
#include "core/async/clock.h"
#include "core/config/build_settings.h"
#include "core/platform/desktop_platform.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/preferences_store.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/web_view/web_engine_setup.h"
#include "data/api/api_client.h"
#include "support/api_service.h"
#include "data/areas/mock_exam/mock_exam_service.h"
#include "data/areas/notes/my_comments_providers.h"
#include "data/areas/srs/srs_api_service.h"
#include "data/storage/subject_providers.h"
#include "data/session/auth_state_provider.h"
#include "data/storage/data_service_providers.h"
#include "data/session/current_user_provider.h"
#include "dev_server.h"
#include "message_inbox.h"
#include "ui/pages/feature_requests/create_feature_request_page_model.h"
#include "ui/pages/gold_history/gold_history_page_model.h"
#include "ui/pages/cheats/cheats_page_model.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/areas/gold/gold_service.h"
#include "data/areas/resources/resource_providers.h"
#include "data/areas/resources/resource_service.h"
#include "ui/pages/pdf_preview/pdf_resource_preview_page_model.h"
#include "ui/pages/pdf_resources/pdf_resource_center_page_model.h"
#include "ui/pages/resource_market/resource_market_page_model.h"
#include "ui/pages/resource_market/resource_upload_page_model.h"
#include "support/dev_server_attempts.h"
#include "support/quick_items.h"
#include "support/shot_dev_server.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"
#include "ui/pages/favorites/favorites_page_model.h"
#include "ui/pages/knowledge_point_practice/knowledge_point_practice_page_model.h"
#include "ui/pages/mock_exam/mock_exam_page_model.h"
#include "ui/pages/mock_exam/mock_exam_interface_page_model.h"
#include "ui/pages/mock_exam/mock_exam_practice_page_model.h"
#include "ui/pages/mock_exam/mock_exam_result_page_model.h"
#include "ui/pages/must_study/must_study_session_page_model.h"
#include "ui/pages/practice_history/practice_history_page_model.h"
#include "ui/pages/search/search_page_model.h"
#include "ui/pages/wrong_answers/wrong_answer_group_detail_page_model.h"
#include "ui/pages/wrong_answers/wrong_answers_page_model.h"
#include "ui/theme/theme_provider.h"
#include "ui/widgets/drawing_board/draft_json.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

namespace {

const QString kPhone = QStringLiteral("13700000000");
const QString kPassword = QStringLiteral("tour-pass-1");

struct Tour {
  QQuickWindow* window = nullptr;
  AppBootstrap* bootstrap = nullptr;
  devserver::DevServer* server = nullptr;

  AppRouter* router() const { return bootstrap->router(); }
  QQuickItem* find(const QString& name) const { return test::findQuickItem(window->contentItem(), name); }
  QQuickItem* findVisible(const QString& name) const {
    return test::findVisibleQuickItem(window->contentItem(), name);
  }
  // A page opened from the start page, as a user opens it (a back arrow shows).
  void open(const QString& location) {
    router()->go(QStringLiteral("/home"));
    test::runEventsFor(300);
    if (location != QLatin1String("/home")) router()->push(location);
    test::runEventsFor(1800);
  }
  void click(QQuickItem* item) {
    if (!item) return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    test::runEventsFor(900);
  }
  void type(QQuickItem* field, const QString& text) {
    if (!field) return;
    field->forceActiveFocus();
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  }
  // The page model of the visible page named `page`.
  template <typename Model>
  Model* model(const QString& page) const {
    QQuickItem* item = findVisible(page);
    return item ? item->findChild<Model*>() : nullptr;
  }
};

struct Shot {
  const char* name;
  const char* location;
  bool mainPage = false;                    // also at 900 × 600
  std::function<void(Tour&)> act = nullptr;  // what the user does before the picture
};

QString printedCode(const QStringList& console, const QString& phone, const QString& scene) {
  const QRegularExpression pattern(QStringLiteral("验证码 %1 %2: (\\d{6})(?: <<<)?$").arg(phone, scene));
  for (auto it = console.crbegin(); it != console.crend(); ++it) {
    const auto match = pattern.match(*it);
    if (match.hasMatch()) return match.captured(1);
  }
  return {};
}

// An account on the dev server, made through the app's own client.
void registerAccount(const QStringList& console) {
  Json send = Json::object();
  send["Target"] = kPhone.toStdString();
  send["Type"] = "sms";
  send["Scene"] = "register";
  auto sending = apiClient().post(QStringLiteral("/v1/auth/code/send"), send);
  test::waitFor(std::move(sending));
  Json body = Json::object();
  body["Phone"] = kPhone.toStdString();
  body["Password"] = kPassword.toStdString();
  body["NickName"] = "青岚同学";
  body["Code"] = printedCode(console, kPhone, QStringLiteral("register")).toStdString();
  auto registering = apiClient().post(QStringLiteral("/v1/auth/register"), body);
  const Json reply = test::waitFor(std::move(registering)).data;
  if (reply.value("success", Json(false)) != true) throw std::runtime_error("register refused: " + reply.dump());
}

// Drawings on the draft paper of some questions, as the practice screen stores them.
void seedDrafts(state::Container& container, const std::vector<const char*>& questionIds) {
  auto notes = test::waitFor(state::awaitFuture(container, noteServiceProvider));
  int n = 0;
  for (const char* id : questionIds) {
    std::vector<DraftShape> shapes;
    for (int stroke = 0; stroke <= n % 3; ++stroke) {
      SimpleLineShape line;
      line.points = {QPointF(20 + 10 * stroke, 20), QPointF(120, 60 + 15 * stroke), QPointF(220, 40)};
      shapes.push_back(line);
    }
    test::waitFor(notes->saveQuestionDraft(encodeDraft(shapes), QString::fromLatin1(id)));
    ++n;
  }
}

// The signed-in user's comments under some questions of 软件设计师.
void seedComments(const QString& userId, const std::vector<const char*>& questionIds) {
  for (const char* id : questionIds) {
    auto posting = apiService().comment.create(QStringLiteral("这道题的关键在题干的限定条件，考前再看一遍。"),
                                               QString::fromLatin1(id), QStringLiteral("sub-rs"), userId);
    const ApiResponse reply = test::waitFor(std::move(posting));
    if (reply.data.value("success", Json(false)) != true) throw std::runtime_error("comment refused: " + reply.data.dump());
  }
}

void answerFirstQuestionByKeyboard(Tour& t) {
  QQuickItem* firstPage = t.findVisible(QStringLiteral("practice-page-0"));
  if (!firstPage) return;
  if (QQuickItem* option = test::findQuickItem(firstPage, QStringLiteral("question-option-B"))) {
    option->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(t.window, Qt::Key_Return);
  }
  test::runEventsFor(1500);
}

// The case question in the wrong-answer book, opened as a user opens it:
// its group's 查看, then its row.
const QString kCaseQuestion = QStringLiteral("q0056");

void openCaseQuestionFromTheBook(Tour& t) {
  auto* book = t.model<WrongAnswersPageModel>(QStringLiteral("wrongAnswersPage"));
  if (!book) return;
  const auto& groups = book->groupList();
  const auto group = std::find_if(groups.begin(), groups.end(),
                                  [](const QuestionGroup& g) { return g.questionIds.contains(kCaseQuestion); });
  if (group == groups.end()) {
    std::cerr << "no group of the wrong-answer book holds the case question" << std::endl;
    return;
  }
  book->openGroup(static_cast<int>(group - groups.begin()));
  test::runEventsFor(1500);
  auto* detail = t.model<WrongAnswerGroupDetailPageModel>(QStringLiteral("wrongAnswerGroupDetailPage"));
  const QVariantList rows = detail ? detail->questions() : QVariantList();
  for (int row = 0; row < rows.size(); ++row) {
    if (rows[row].toMap().value(QStringLiteral("id")).toString() == kCaseQuestion) detail->openQuestion(row);
  }
  test::runEventsFor(1500);
}

// The study-material centre with every row: no chip, no keyword.
void showAllMaterials(Tour& t) {
  if (auto* centre = t.model<PdfResourceCenterPageModel>(QStringLiteral("pdfResourceCenterPage"))) {
    centre->selectCategory(QString());
    centre->clearKeyword();
  }
  test::runEventsFor(600);
}

// A dialog of the shot before stays over the page that stays: Esc closes it.
void closeDialog(Tour& t) {
  QTest::keyClick(t.window, Qt::Key_Escape);
  test::runEventsFor(400);
}

// From the mock exam's entry page: a new paper, its first `answers` questions
// answered (right and wrong by turns), and the hand-in asked for when `confirm`.
void startMockExam(Tour& t, int answers, bool confirm) {
  auto* entry = t.model<MockExamPageModel>(QStringLiteral("mockExamPage"));
  if (!entry) {
    std::cerr << "no mock exam entry page" << std::endl;
    return;
  }
  entry->startExam();
  test::runEventsFor(2500);
  auto* page = t.model<MockExamPracticePageModel>(QStringLiteral("mockExamPracticePage"));
  if (!page) {
    std::cerr << "no mock exam answering page" << std::endl;
    return;
  }
  const QVariantList questions = page->questions();
  for (int i = 0; i < answers && i < questions.size(); ++i) {
    const QVariantMap question = questions[i].toMap();
    const QVariantList options = question.value(QStringLiteral("options")).toList();
    if (options.isEmpty()) continue;
    const int pick = i % 3 == 2 ? options.size() - 1 : 0;
    page->selectAnswer(question.value(QStringLiteral("id")).toString(),
                       options[pick].toMap().value(QStringLiteral("key")).toString());
  }
  for (int i = 0; i < 7; ++i) page->tick();
  test::runEventsFor(600);
  if (confirm) {
    page->askSubmit();
    test::runEventsFor(600);
  }
}

// Hands the exam on screen in and waits for the result's animations.
void handInMockExam(Tour& t) {
  if (auto* page = t.model<MockExamPracticePageModel>(QStringLiteral("mockExamPracticePage"))) page->confirmSubmit();
  test::runEventsFor(3500);
}

// A result of a mock exam handed in with wrong answers, and what its page model does then.
void onMockExamResult(Tour& t, const std::function<void(MockExamResultPageModel&)>& act) {
  startMockExam(t, 10, false);
  handInMockExam(t);
  auto* result = t.model<MockExamResultPageModel>(QStringLiteral("mockExamResultPage"));
  if (!result) {
    std::cerr << "no mock exam result page" << std::endl;
    return;
  }
  act(*result);
  test::runEventsFor(1500);
}

// The detail of the first tile of the answer card in `state` ("right", "wrong", "unanswered").
void openFirstTile(MockExamResultPageModel& result, const char* state) {
  const QVariantList tiles = result.tiles();
  for (int i = 0; i < tiles.size(); ++i) {
    if (tiles[i].toMap().value(QStringLiteral("state")) == QLatin1String(state)) return result.openAnswer(i);
  }
  std::cerr << "no tile of the result is " << state << std::endl;
}

// The timed exam of the seed paper with its first questions answered, on question `shown`.
MockExamInterfacePageModel* answerTimedExam(Tour& t, int shown) {
  auto* exam = t.model<MockExamInterfacePageModel>(QStringLiteral("mockExamInterfacePage"));
  if (!exam) {
    std::cerr << "no timed exam page" << std::endl;
    return nullptr;
  }
  test::runEventsFor(600);
  const auto& rows = exam->questionList().rows();
  for (size_t i = 0; i < rows.size() && i < 7; ++i) {
    if (i == 3) continue;  // one left open on the answer card
    const QString right = rows[i].question.rightanswer().value_or(QString());
    for (const QChar key : sortedAnswerKeys(right)) exam->choose(rows[i].question.id(), key);
  }
  for (int i = 0; i < 754; ++i) exam->tick();
  if (shown > 0) {
    t.click(t.findVisible(QStringLiteral("answerCardButton")));
    t.click(t.findVisible(QStringLiteral("answerCell-") + QString::number(shown)));
  }
  test::runEventsFor(600);
  return exam;
}

std::vector<Shot> signedOutShots() {
  const QString wgChapter = QStringLiteral("/question_bank/subject/sub-wg/chapter/wg-c1-2");
  static const QByteArray practice =
      (wgChapter + QStringLiteral("/practice?name=TCP%2FIP%20%E5%8D%8F%E8%AE%AE%E6%97%8F")).toUtf8();
  static const QByteArray attempts =
      QStringLiteral("/question_bank/subject/sub-rs/chapter/rs-c1-1?name=%E6%95%B0%E6%8D%AE%E8%A1%A8%E7%A4%BA")
          .toUtf8();
  static const QByteArray noAttempts =
      QStringLiteral("/question_bank/subject/sub-wg/chapter/wg-c2-1?name=%E5%AD%90%E7%BD%91%E5%88%92%E5%88%86")
          .toUtf8();
  return {
      {"home", "/home", true},
      {"login", "/login", true},
      {"login-failed", "/login", false,
       [](Tour& t) {
         // The form's fields have no label: each is found through its row.
         if (QQuickItem* row = t.findVisible(QStringLiteral("phoneField"))) {
           t.type(test::findQuickItem(row, QStringLiteral("field-")), kPhone);
         }
         if (QQuickItem* row = t.findVisible(QStringLiteral("passwordField"))) {
           t.type(test::findQuickItem(row, QStringLiteral("field-")), QStringLiteral("wrong-password"));
         }
         t.click(t.findVisible(QStringLiteral("loginButton")));
         test::runEventsFor(1500);
       }},
      {"register", "/register", true},
      {"register-code-sent", "/register", false,
       [](Tour& t) {
         if (QQuickItem* phone = t.findVisible(QStringLiteral("field-手机号"))) t.type(phone, QStringLiteral("13900000001"));
         t.click(t.findVisible(QStringLiteral("sendCodeButton")));
         test::runEventsFor(1200);
       }},
      {"forgot-password", "/forgot-password"},
      {"bind-phone", "/bind-phone"},
      {"chapters-flat", "/question_bank/subject/sub-wg", true},
      {"chapters-tree", "/question_bank/subject/sub-rs", false,
       [](Tour& t) {
         if (QQuickItem* card = t.findVisible(QStringLiteral("chapterAccordion"))) card->setProperty("expanded", true);
         test::runEventsFor(600);
       }},
      {"attempts", attempts.constData(), true},
      {"attempts-delete-dialog", attempts.constData(), false,
       [](Tour& t) {
         auto* vm = t.model<AttemptListPageModel>(QStringLiteral("attemptListPage"));
         if (!vm || vm->attempts().isEmpty()) {
           std::cerr << "no attempt to delete" << std::endl;
           return;
         }
         vm->askDelete(vm->attempts().front().toMap().value(QStringLiteral("id")).toString());
         test::runEventsFor(600);
         if (!vm->deleteConfirmationOpen()) std::cerr << "the delete question did not open" << std::endl;
       }},
      {"attempt-review", attempts.constData(), true,
       [](Tour& t) {
         auto* vm = t.model<AttemptListPageModel>(QStringLiteral("attemptListPage"));
         if (!vm || vm->attempts().isEmpty()) {
           std::cerr << "no attempt to review" << std::endl;
           return;
         }
         vm->review(vm->attempts().front().toMap().value(QStringLiteral("id")).toString());
         test::runEventsFor(1500);
       }},
      {"question-preview", "/question/q0002", true},
      {"attempts-empty", noAttempts.constData()},
      {"practice", practice.constData(), true},
      {"practice-answered", practice.constData(), true, answerFirstQuestionByKeyboard},
      {"practice-answer-card", practice.constData(), false,
       [](Tour& t) { t.click(t.findVisible(QStringLiteral("answerCardButton"))); }},
      {"practice-settings", practice.constData(), false,
       [](Tour& t) { t.click(t.findVisible(QStringLiteral("settingsButton"))); }},
      {"knowledge-points-tree", "/knowledge_point_practice", true,
       [](Tour& t) {
         // The first group opened, as a press on its header opens it.
         auto* vm = t.model<KnowledgePointPracticePageModel>(QStringLiteral("knowledgePointTreePage"));
         if (!vm || vm->points().isEmpty()) {
           std::cerr << "no knowledge-point group to open" << std::endl;
           return;
         }
         vm->setExpanded(vm->points().front().toMap().value(QStringLiteral("id")).toString(), true);
         test::runEventsFor(600);
       }},
      // The flat list is the page of three subjects the dev bank does not
      // have; shown here for the current subject.
      {"knowledge-points-flat", "/home", true,
       [](Tour& t) {
         t.router()->pushPage(QStringLiteral("KnowledgePointPracticePage"), {});
         test::runEventsFor(1800);
       }},
      {"past-papers", "/question_bank/past_papers", true},
      {"practice-results", "/practice_results"},
      {"question-update", "/question-update"},
      {"wrong-answers", "/profile/wrong_answers", true},
      // Opened from 练题, Esc leads back there with the tab still selected.
      {"wrong-answers-back", "/profile/wrong_answers", true, closeDialog},
      {"wrong-answers-group", "/profile/wrong_answers", false,
       [](Tour& t) { t.click(t.findVisible(QStringLiteral("detailButton"))); }},
      {"wrong-answers-case-preview", "/profile/wrong_answers", true, openCaseQuestionFromTheBook},
      {"favorites", "/profile/favorites", true,
       [](Tour& t) {
         // The filters outlive the page: start from a closed panel without a choice.
         auto* vm = t.model<FavoritesPageModel>(QStringLiteral("favoritesPage"));
         if (!vm) return;
         for (int s = 0; s < 3; ++s) vm->clearSelection(s);
         if (vm->filterExpanded()) vm->toggleFilterPanel();
         test::runEventsFor(400);
       }},
      {"favorites-filtered", "/profile/favorites", false,
       [](Tour& t) {
         auto* vm = t.model<FavoritesPageModel>(QStringLiteral("favoritesPage"));
         if (!vm) return;
         if (!vm->filterExpanded()) t.click(t.findVisible(QStringLiteral("filterHeader")));
         vm->choose(FavoriteFilters::Chapter, QStringLiteral("rs-c1-1"));
         vm->setSearchText(FavoriteFilters::Paper, QStringLiteral("2023"));
         test::runEventsFor(600);
       }},
      {"drafts", "/profile/drafts", true},
      {"drafts-by-chapter", "/profile/drafts", false,
       [](Tour& t) {
         // The grouping menu opened by keyboard, "按章节" chosen with the arrow keys.
         if (QQuickItem* button = t.findVisible(QStringLiteral("groupingButton"))) {
           button->forceActiveFocus(Qt::TabFocusReason);
           QTest::keyClick(t.window, Qt::Key_Space);
           test::runEventsFor(400);
           QTest::keyClick(t.window, Qt::Key_Down);
           QTest::keyClick(t.window, Qt::Key_Down);
           QTest::keyClick(t.window, Qt::Key_Down);
           QTest::keyClick(t.window, Qt::Key_Return);
           test::runEventsFor(900);
         }
       }},
      {"drafts-grouping-menu", "/profile/drafts", false,
       [](Tour& t) { t.click(t.findVisible(QStringLiteral("groupingButton"))); }},
      {"drafts-group-review", "/profile/drafts", false,
       [](Tour& t) {
         closeDialog(t);  // the menu of the shot before
         t.click(t.findVisible(QStringLiteral("detailButton")));
         test::runEventsFor(600);
       }},
      {"all-notes", "/notes/view_all", true},
      {"notes-empty", "/profile/notes"},
      // The about page's "检查更新": the update dialog in the app's theme.
      {"update-dialog", "/settings/about", true,
       [](Tour& t) {
         t.click(t.findVisible(QStringLiteral("menuRow-update")));
         test::runEventsFor(2500);
       }},
      {"profile", "/profile", true, closeDialog},
      {"profile-reset-dialog", "/profile", false,
       [](Tour& t) {
         t.click(t.findVisible(QStringLiteral("menuRow-reset")));
         test::runEventsFor(1500);
       }},
      {"profile-theme-dialog", "/profile", false,
       [](Tour& t) {
         closeDialog(t);  // the reset dialog of the shot before
         t.click(t.findVisible(QStringLiteral("menuRow-theme")));
         test::runEventsFor(600);
       }},
      {"settings", "/profile/settings", false, closeDialog},
      {"about", "/settings/about", true},
      {"licences", "/settings/open_source_libraries", true},
      {"about-us", "/profile/about"},
      {"practice-history", "/practice_history", true},
      {"practice-history-delete-dialog", "/practice_history", false,
       [](Tour& t) {
         auto* vm = t.model<PracticeHistoryPageModel>(QStringLiteral("practiceHistoryPage"));
         if (!vm || vm->attempts().isEmpty()) {
           std::cerr << "no practice history to delete from" << std::endl;
           return;
         }
         vm->askDelete(vm->attempts().front().toMap().value(QStringLiteral("id")).toString());
         test::runEventsFor(600);
       }},
      {"ai-practice", "/ai_practice_filter", true},
      {"ai-practice-history", "/ai_practice_filter", true,
       [](Tour& t) {
         // The filter chosen by keyboard, then the list scrolled into view.
         if (QQuickItem* chip = t.findVisible(QStringLiteral("stateChip-未做题"))) {
           chip->forceActiveFocus(Qt::TabFocusReason);
           QTest::keyClick(t.window, Qt::Key_Space);
         }
         if (QQuickItem* column = t.findVisible(QStringLiteral("aiPracticeColumn"))) {
           const double bottom = column->property("contentHeight").toDouble() - column->height();
           column->setProperty("contentY", std::max(0.0, bottom));
         }
         test::runEventsFor(600);
       }},
      {"mock-exam-answering", "/question_bank/mock_exam", true, [](Tour& t) { startMockExam(t, 0, false); }},
      {"mock-exam-answered", "/question_bank/mock_exam", true, [](Tour& t) { startMockExam(t, 6, false); }},
      {"mock-exam-confirm-dialog", "/question_bank/mock_exam", true, [](Tour& t) { startMockExam(t, 6, true); }},
      {"mock-exam-logout-banner", "/question_bank/mock_exam", true,
       [](Tour& t) {
         t.bootstrap->container().read(authStateProvider)->enterWillLogout(QStringLiteral("kicked"));
         startMockExam(t, 2, false);
       }},
      {"mock-exam-result", "/question_bank/mock_exam", true,
       [](Tour& t) {
         t.bootstrap->container().read(authStateProvider)->reset();
         startMockExam(t, 10, false);
         handInMockExam(t);
       }},
      {"mock-exam-result-no-answers", "/question_bank/mock_exam", true,
       [](Tour& t) {
         startMockExam(t, 0, false);
         handInMockExam(t);
       }},
      {"mock-exam-question-detail", "/question_bank/mock_exam", true,
       [](Tour& t) { onMockExamResult(t, [](MockExamResultPageModel& r) { r.openAnswer(1); }); }},
      {"mock-exam-right-answer-detail", "/question_bank/mock_exam", true,
       [](Tour& t) { onMockExamResult(t, [](MockExamResultPageModel& r) { openFirstTile(r, "right"); }); }},
      {"mock-exam-unanswered-detail", "/question_bank/mock_exam", true,
       [](Tour& t) { onMockExamResult(t, [](MockExamResultPageModel& r) { openFirstTile(r, "unanswered"); }); }},
      {"mock-exam-leave-dialog", "/question_bank/mock_exam", true,
       [](Tour& t) {
         // Esc on the answering page, as a user leaves it.
         startMockExam(t, 4, false);
         QTest::keyClick(t.window, Qt::Key_Escape);
         test::runEventsFor(600);
       }},
      {"mock-exam-kept", "/question_bank/mock_exam", true,
       [](Tour& t) {
         // Left with its answers (Esc, then 离开): the entry page offers it to continue.
         startMockExam(t, 4, false);
         QTest::keyClick(t.window, Qt::Key_Escape);
         test::runEventsFor(600);
         t.click(t.findVisible(QStringLiteral("confirmLeaveButton")));
         test::runEventsFor(1500);
         if (QQuickItem* column = t.findVisible(QStringLiteral("mockExamColumn"))) {
           column->setProperty("contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height()));
         }
         test::runEventsFor(600);
       }},
      {"mock-exam-wrong-questions", "/question_bank/mock_exam", true,
       [](Tour& t) { onMockExamResult(t, [](MockExamResultPageModel& r) { r.reviewWrong(); }); }},
      {"timed-exam-question", "/question_bank/mock_exam/exam/rs-p2023a", true,
       [](Tour& t) { answerTimedExam(t, 2); }},
      {"timed-exam-answer-card", "/question_bank/mock_exam/exam/rs-p2023a", true,
       [](Tour& t) {
         answerTimedExam(t, 0);
         t.click(t.findVisible(QStringLiteral("answerCardButton")));
         test::runEventsFor(600);
       }},
      {"timed-exam-submit-dialog", "/question_bank/mock_exam/exam/rs-p2023a", true,
       [](Tour& t) {
         if (auto* exam = answerTimedExam(t, 0)) exam->askSubmit();
         test::runEventsFor(600);
       }},
      {"timed-exam-missing-paper", "/question_bank/mock_exam/exam/no-such-paper", true},
      {"mock-exam-result-error", "/question_bank/mock_exam/result/no-such-exam", true},
      {"mock-exam-history", "/question_bank/mock_exam", true},
      {"mock-exam-delete-dialog", "/question_bank/mock_exam", true,
       [](Tour& t) {
         auto* vm = t.model<MockExamPageModel>(QStringLiteral("mockExamPage"));
         if (!vm || vm->history().isEmpty()) {
           std::cerr << "no mock exam to delete" << std::endl;
           return;
         }
         vm->askDelete(vm->history().front().toMap().value(QStringLiteral("id")).toString());
         test::runEventsFor(600);
       }},
      {"mock-exam-empty", "/question_bank/mock_exam", true,
       [](Tour& t) {
         // The history cannot be read once: the page lists nothing.
         invalidateExamHistoryOfCurrentSubject(t.bootstrap->container());
         t.server->refuseNext(QStringLiteral("/v1/exams/exam/history"), 1, QStringLiteral("服务繁忙，请稍后重试"));
         t.open(QStringLiteral("/question_bank/mock_exam"));
       }},
      {"route-message", "/practice_session"},
      {"search-results", "/search", true,
       [](Tour& t) {
         // A term typed and sent by keyboard, then one picked from the history.
         t.type(t.findVisible(QStringLiteral("field-")), QStringLiteral("cache"));
         QTest::keyClick(t.window, Qt::Key_Return);
         test::runEventsFor(900);
         if (auto* vm = t.model<SearchPageModel>(QStringLiteral("searchPage"))) {
           vm->searchHistoryTerm(QStringLiteral("二进制"));
         }
         test::runEventsFor(900);
       }},
      {"search-history", "/search"},
      {"daily-practice", "/daily_practice", true},
      {"daily-practice-calendar-open", "/daily_practice", true,
       [](Tour& t) {
         t.click(t.findVisible(QStringLiteral("calendarToggle")));
         test::runEventsFor(600);
       }},
      {"daily-practice-feed", "/daily_practice", true,
       [](Tour& t) {
         // The learners' feed scrolled into view, one entry liked.
         QQuickItem* body = t.findVisible(QStringLiteral("dailyBody"));
         QQuickItem* feed = t.findVisible(QStringLiteral("dailyFeed"));
         if (body && feed) {
           auto* content = body->property("contentItem").value<QQuickItem*>();
           const double top = content ? feed->mapToItem(content, QPointF(0, 0)).y() - 16 : 0;
           const double bottom = body->property("contentHeight").toDouble() - body->height();
           body->setProperty("contentY", std::clamp(top, 0.0, std::max(0.0, bottom)));
         }
         test::runEventsFor(900);
         if (QQuickItem* like = t.findVisible(QStringLiteral("likeButton"))) t.click(like);
         test::runEventsFor(900);
       }},
      {"daily-practice-result", "/home", true,
       [](Tour& t) {
         const QVariantMap completion{{"subjectId", ""},
                                      {"completed", true},
                                      {"firstCompletion", true},
                                      {"objectiveAccuracy", 0.75},
                                      {"objectiveRightCount", 6},
                                      {"objectiveAnsweredCount", 8},
                                      {"objectiveTotalCount", 8},
                                      {"subjectiveCompletedCount", 1},
                                      {"subjectiveTotalCount", 2},
                                      {"streak", 3},
                                      {"completedDays", 12},
                                      {"badges", QVariantList{QVariantMap{{"title", "连续打卡 3 天"}, {"unlocked", true}},
                                                              QVariantMap{{"title", "首次打卡"}, {"unlocked", true}},
                                                              QVariantMap{{"title", "满分达人"}, {"unlocked", false}}}}};
         t.router()->push(QStringLiteral("/daily_practice/result"), QVariantMap{{"result", completion}});
         test::runEventsFor(1500);
       }},
      {"daily-leaderboard", "/daily_practice/leaderboard", true},
      {"daily-leaderboard-monthly", "/daily_practice/leaderboard", false,
       [](Tour& t) {
         t.click(t.findVisible(QStringLiteral("range-monthly")));
         test::runEventsFor(1200);
       }},
      {"srs-dashboard", "/srs/dashboard", true},
      {"srs-study-front", "/srs/study", true},
      {"srs-study-back", "/srs/study", true, [](Tour& t) { t.click(t.findVisible(QStringLiteral("srsCard"))); }},
      {"srs-study-failed", "/srs/study", true,
       [](Tour& t) {
         // Every card rated; the batch is refused once: the page stays on the last card and says why.
         t.server->refuseNext(QStringLiteral("/v1/srs/study-logs/batch"), 1, QStringLiteral("服务繁忙"), 503);
         for (int card = 0; card < 3; ++card) t.click(t.findVisible(QStringLiteral("srsRating3")));
       }},
      // Once the snack bar of the failure before has gone.
      {"srs-completion", "/srs/completion", true, [](Tour&) { test::runEventsFor(4000); }},
      {"must-study-dashboard", "/must-study?subjectId=sub-rs", true},
      {"must-study-session", "/must-study/session?subjectId=sub-rs", true},
      {"must-study-session-wrong", "/must-study/session?subjectId=sub-rs", true,
       [](Tour& t) {
         // A wrong option picked (a card answered on an earlier pass shows its answer).
         auto* vm = t.model<MustStudySessionPageModel>(QStringLiteral("mustStudySessionPage"));
         if (!vm || vm->submitted()) return;
         for (const QVariant& option : vm->options()) {
           const QString key = option.toMap().value(QStringLiteral("key")).toString();
           if (!vm->rightAnswer().contains(key.toUpper())) {
             vm->selectOption(key);
             if (vm->isMultipleChoice()) vm->submit();
             break;
           }
         }
         test::runEventsFor(900);
         // The result in view.
         QQuickItem* body = t.findVisible(QStringLiteral("mustStudySessionScroll"));
         if (body) {
           const double bottom = body->property("contentHeight").toDouble() - body->height();
           body->setProperty("contentY", std::max(0.0, bottom));
         }
         test::runEventsFor(300);
       }},
      {"must-study-session-recall", "/must-study/session?subjectId=sub-rs", true,
       [](Tour& t) {
         auto* vm = t.model<MustStudySessionPageModel>(QStringLiteral("mustStudySessionPage"));
         if (vm && vm->knowledgeVisible()) vm->toggleKnowledge();
         test::runEventsFor(600);
       }},
      {"must-study-offline", "/must-study/session?subjectId=sub-rs", true,
       [](Tour& t) {
         // The server cannot be reached on a refresh: the local progress stays on screen.
         t.server->refuseNext(QStringLiteral("/v1/must-study/bootstrap"), 1, QStringLiteral("服务繁忙"), 503);
         if (auto* vm = t.model<MustStudySessionPageModel>(QStringLiteral("mustStudySessionPage"))) vm->refresh();
         test::runEventsFor(1500);
       }},
      {"hosted-exam-mismatch", "/home", true,
       [](Tour& t) {
         t.router()->push(QStringLiteral("/webview-horizontal"),
                          QVariantMap{{QStringLiteral("url"), QStringLiteral("https://") + QString::fromUtf8(build::kMockExamHost) +
                                                                  QStringLiteral("/index.html#/login?subjectId=sub-rs&userId=u1&t=1")},
                                      {QStringLiteral("title"), QStringLiteral("模拟机考")}});
         test::runEventsFor(1800);
       }},
      {"not-found", "/no-such-page"},
      {"requests", "/requests", true},
      {"requests-failed-page", "/requests", true,
       [](Tour& t) {
         // The next page fails once: the footer says so and offers "重试".
         t.server->refuseNext(QStringLiteral("/v1/featurerequest"), 1, QStringLiteral("服务繁忙，请稍后重试"));
         QQuickItem* list = t.findVisible(QStringLiteral("requestList"));
         for (int pass = 0; list && pass < 2; ++pass) {
           QMetaObject::invokeMethod(list, "positionViewAtEnd");
           test::runEventsFor(1200);
         }
       }},
      {"request-detail", "/feature-request/detail/fr12", true},
      // The guest has no gold yet; then its ledger cannot be read once.
      {"gold-history-empty", "/gold-history", true},
      {"gold-history-failed", "/gold-history", true,
       [](Tour& t) {
         t.server->refuseNext(QStringLiteral("/v1/gold/history"), 1, QStringLiteral("服务繁忙，请稍后重试"));
         if (auto* vm = t.model<GoldHistoryPageModel>(QStringLiteral("goldHistoryPage"))) vm->pullToRefresh();
         test::runEventsFor(900);
       }},
      // The study-material centre keeps its chip and keyword while the shell
      // keeps its branch: each picture starts from all of them.
      {"materials", "/pdf-resources", true, showAllMaterials},
      {"materials-chip", "/pdf-resources", true,
       [](Tour& t) {
         showAllMaterials(t);
         t.click(t.findVisible(QStringLiteral("chip-chapter")));
       }},
      {"materials-no-match", "/pdf-resources", true,
       [](Tour& t) {
         showAllMaterials(t);
         QQuickItem* search = t.findVisible(QStringLiteral("materialSearch"));
         t.type(search ? test::findQuickItem(search, QStringLiteral("field-")) : nullptr, QStringLiteral("zzz"));
         test::runEventsFor(600);
       }},
      {"request-form", "/feature-request/create", true,
       [](Tour& t) {
         // A form half filled in, as a user stops to read the tips.
         if (auto* form = t.model<CreateFeatureRequestPageModel>(QStringLiteral("createFeatureRequestPage"))) {
           form->setTitle(QStringLiteral("题目收藏支持备注"));
           form->setDescription(QStringLiteral("收藏题目时想写一句为什么收藏，复习时一眼就能想起来。"));
           test::runEventsFor(300);
         }
       }},
  };
}

// The server's start-up flag that offers the review reward, as if it had sent it.
void setReviewRewardFlag(Tour& t, bool on) {
  t.bootstrap->container().read(serverConfigProvider)->applyReply(Json{{"success", true}, {"showHideInfo", on}});
  test::runEventsFor(300);
}

// The market's list under `categoryId` ("" for all), after the filter's load.
void filterMarket(Tour& t, const QString& categoryId, const QString& name) {
  if (auto* vm = t.model<ResourceMarketPageModel>(QStringLiteral("resourceMarketPage"))) {
    vm->applyFilter(categoryId, name, QString());
  }
  test::runEventsFor(1200);
}

// "反馈" on the resource the member bought (res-003, 学习资料 第1辑), and
// with `confirm` its "确认".
void reportBoughtResource(Tour& t, bool confirm) {
  if (auto* vm = t.model<ResourceMarketPageModel>(QStringLiteral("resourceMarketPage"))) {
    vm->applyFilter(QStringLiteral("3"), QStringLiteral("学习资料"), QStringLiteral("第1辑"));
  }
  test::runEventsFor(1200);
  QQuickItem* row = t.findVisible(QStringLiteral("marketRow-res-003"));
  t.click(row ? test::findVisibleQuickItem(row, QStringLiteral("reportButton")) : nullptr);
  if (confirm) t.click(t.findVisible(QStringLiteral("confirmReport")));
  test::runEventsFor(600);
}

// One resource of the member's own on sale (once, whatever the look).
void uploadOwnResource(Tour& t) {
  static bool uploaded = false;
  if (uploaded) return;
  uploaded = true;
  try {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(png, "PNG");
    auto market = t.bootstrap->container().read(resourceServiceProvider);
    test::waitFor(market->createResource(QStringLiteral("3"), png, QStringLiteral("20"),
                                         QStringLiteral("系统架构设计师 论文范文 20 篇"), QStringLiteral("https://pan.baidu.com/s/my-share"),
                                         QStringLiteral("近五年真题论文范文，逐篇点评")));
    t.bootstrap->container().invalidate(uploadedResourcesProvider);
  } catch (const std::exception& e) {
    std::cerr << "an own resource: " << e.what() << std::endl;
  }
}

// A folder of pictures for the picker (made once): two albums and a few
// screenshots of a cloud disk's share page.
QString pickerFolder() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    QDir root(dir.path());
    root.mkdir(QStringLiteral("备考截图"));
    root.mkdir(QStringLiteral("Screenshots"));
    const QColor hues[] = {QColor(0x3B82F6), QColor(0x10B981), QColor(0xF59E0B), QColor(0x8B5CF6), QColor(0xEF4444)};
    const char* names[] = {"云盘分享页.png", "资料目录.png", "真题合集封面.jpg", "笔记扫描 2024-05-01.png", "论文范文.png"};
    for (int i = 0; i < 5; ++i) {
      QImage picture(480, 300, QImage::Format_RGB32);
      picture.fill(hues[i].lighter(170));
      for (int line = 0; line < 6; ++line) {
        for (int x = 24; x < 24 + 200 + (i * 37 + line * 53) % 200; ++x) {
          for (int y = 40 + line * 40; y < 56 + line * 40; ++y) picture.setPixelColor(x, y, hues[i]);
        }
      }
      picture.save(root.filePath(QString::fromUtf8(names[i])));
    }
  }
  return dir.path();
}

// The upload form half filled in, then its picture picker opened on `folder`.
void openScreenshotPicker(Tour& t, const QString& folder) {
  if (auto* form = t.model<ResourceUploadPageModel>(QStringLiteral("resourceUploadPage"))) {
    form->setTitle(QStringLiteral("系统架构设计师 历年真题解析"));
    form->setPrice(QStringLiteral("20"));
  }
  test::runEventsFor(300);
  t.click(t.findVisible(QStringLiteral("screenshotRow")));
  QQuickItem* picker = t.find(QStringLiteral("screenshotPicker"));
  QObject* dialog = picker ? picker->property("dialog").value<QObject*>() : nullptr;
  if (QObject* folders = dialog ? dialog->property("folders").value<QObject*>() : nullptr) {
    folders->setProperty("folder", folder);
  }
  test::runEventsFor(900);
}

// The member's messages: a reply to a comment, a like of one, a like of a
// check-in, and a notice that concerns no question (plain text).
void seedMessages(Tour& t) {
  const auto& signedIn = t.bootstrap->container().read(currentUserProvider)->state();
  const QString userId = signedIn ? signedIn->id : QString();
  auto& inbox = t.server->shared<devserver::MessageInbox>();
  inbox.of(userId) = Json::array();
  inbox.post(userId, Json{{"type", "reply"},
                          {"userName", "青岚助教"},
                          {"replyContent", "题库已按最新考纲更新，祝你备考顺利。"},
                          {"isRead", true}});
  inbox.postCheckInLike(userId, {"sub-rs", shanghaiDayKey(QDateTime::currentDateTime()).toStdString(), "晚自习打卡",
                                 "完成 10 题，客观题正确率 80%"});
  inbox.postCommentLike(userId, {"q0014", "软考冲刺中", "画一下状态转换图就清楚了：就绪、运行、阻塞三态。"});
  inbox.postReply(userId, {"q0002", "备考的小林", "同意，关键在题干的限定条件。", "这道题的 B 选项为什么不对？"});
}

// A material opened in the preview as the centre opens it; once it has
// loaded, `settleMs` more for the web engine to draw.
void previewMaterial(Tour& t, const QString& title, const QString& url, const QString& format, int settleMs) {
  t.router()->push(QStringLiteral("/pdf-resources/preview"),
                   QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("url"), url},
                               {QStringLiteral("format"), format}});
  test::runEventsFor(600);
  auto* preview = t.model<PdfResourcePreviewPageModel>(QStringLiteral("pdfResourcePreviewPage"));
  if (!preview || !test::waitUntil([&] { return preview->status() != QLatin1String("loading"); },
                                   std::chrono::seconds(60))) {
    std::cerr << "the preview of " << title.toStdString() << " did not settle" << std::endl;
  }
  test::runEventsFor(settleMs);
}

QString devMaterialFile(Tour& t, const char* name) {
  return t.server->baseUrl() + QStringLiteral("/files/pdf-resources/") + QString::fromLatin1(name);
}

// The preview and the video pages, with 中级 系统集成项目管理工程师 as the subject.
std::vector<Shot> previewAndVideoShots() {
  return {
      {"preview-image", "/home", true,
       [](Tour& t) {
         previewMaterial(t, QStringLiteral("知识体系思维导图"), devMaterialFile(t, "cover.png"), QStringLiteral("image"), 900);
       }},
      {"preview-pdf", "/home", true,
       [](Tour& t) {
         previewMaterial(t, QStringLiteral("考前冲刺卷"), devMaterialFile(t, "sample.pdf"), QStringLiteral("pdf"), 6000);
       }},
      {"preview-html", "/home", true,
       [](Tour& t) {
         previewMaterial(t, QStringLiteral("备考指南"), devMaterialFile(t, "guide.html"), QStringLiteral("html"), 2500);
       }},
      {"preview-error", "/home", true,
       [](Tour& t) {
         previewMaterial(t, QStringLiteral("官方教程"), QStringLiteral("files/guide.pdf"), QStringLiteral("pdf"), 300);
       }},
      {"videos", "/videos", true},
      {"video-course", "/videos/hollin-recorded", true},
      // Offline the player's scripts never arrive: the page ends on its notice.
      {"video-player", "/home", true,
       [](Tour& t) {
         t.router()->push(QStringLiteral("/videos/player"),
                          QVariantMap{{QStringLiteral("fileId"), QStringLiteral("5285890810000010001")},
                                      {QStringLiteral("title"), QStringLiteral("考试介绍与备考计划")}});
         test::runEventsFor(14000);
       }},
  };
}

std::vector<Shot> signedInShots() {
  return {
      // The sign-out question of the last shot of the larger size is still open.
      {"home-signed-in", "/home", true, closeDialog},
      {"notes", "/profile/notes", true, closeDialog},
      {"practice-history-empty", "/practice_history"},
      {"edit-profile", "/edit_profile"},
      {"change-password", "/settings/change_password"},
      {"change-phone", "/settings/change_phone"},
      {"account-deletion", "/account_deletion"},
      {"profile-signed-in", "/profile", true, closeDialog},
      {"settings-signed-in", "/profile/settings", true, closeDialog},
      {"gold-history", "/gold-history", true,
       [](Tour& t) {
         // The day's three rewards and one resource bought (each only once, whatever the look).
         try {
           auto gold = t.bootstrap->container().read(goldServiceProvider);
           test::waitFor(gold->addForDailyPunch());
           test::waitFor(gold->addForComment());
           test::waitFor(gold->addForDouyin());
           auto market = t.bootstrap->container().read(resourceServiceProvider);
           test::waitFor(market->buyResource(QStringLiteral("res-003")));
         } catch (const std::exception& e) {
           std::cerr << "gold for the ledger: " << e.what() << std::endl;
         }
         if (auto* vm = t.model<GoldHistoryPageModel>(QStringLiteral("goldHistoryPage"))) vm->pullToRefresh();
         test::runEventsFor(900);
       }},
      // After the ledger's shot: res-003 is bought.
      // The member's own resource is on sale from the first market shot on, so
      // every look and size shows the same list.
      {"market", "/resource_market", true,
       [](Tour& t) {
         uploadOwnResource(t);
         filterMarket(t, QString(), QString());
       }},
      {"market-category", "/resource_market", true,
       [](Tour& t) { filterMarket(t, QStringLiteral("2"), QStringLiteral("模拟试卷")); }},
      {"market-category-sheet", "/resource_market", true,
       [](Tour& t) { t.click(t.findVisible(QStringLiteral("categoryButton"))); }},
      {"market-preview", "/resource_market", true,
       [](Tour& t) {
         // A seeded resource's picture (the member's own is in another category).
         filterMarket(t, QStringLiteral("2"), QStringLiteral("模拟试卷"));
         t.click(t.findVisible(QStringLiteral("thumbnail")));
         test::runEventsFor(600);
       }},
      {"market-buy-dialog", "/resource_market", true,
       [](Tour& t) {
         // A resource not bought yet: the dialog shows the price and the balance.
         filterMarket(t, QString(), QString());
         t.click(t.findVisible(QStringLiteral("buyButton")));
         test::runEventsFor(600);
       }},
      {"market-report-dialog", "/resource_market", true, [](Tour& t) { reportBoughtResource(t, false); }},
      {"market-report-thanks", "/resource_market", true, [](Tour& t) { reportBoughtResource(t, true); }},
      {"market-failed", "/resource_market", true,
       [](Tour& t) {
         // The server cannot give the category's first page: the error, not the old rows.
         t.server->refuseNext(QStringLiteral("/v1/resources"), 1, QStringLiteral("服务繁忙，请稍后重试"), 503);
         filterMarket(t, QStringLiteral("1"), QStringLiteral("历年真题"));
       }},
      {"market-purchased", "/resource_market?tab=1", true, [](Tour&) { test::runEventsFor(900); }},
      {"market-uploaded", "/resource_market?tab=2", true, [](Tour&) { test::runEventsFor(900); }},
      {"upload-picker", "/resource_upload", true,
       [](Tour& t) { openScreenshotPicker(t, pickerFolder()); }},
      {"upload-picked", "/resource_upload", true,
       [](Tour& t) {
         // By keys alone: past the two folders to the first picture, Enter takes it.
         openScreenshotPicker(t, pickerFolder());
         for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) QTest::keyClick(t.window, key);
         test::runEventsFor(1500);
       }},
      {"upload-picker-empty", "/resource_upload", true,
       [](Tour& t) { openScreenshotPicker(t, QDir(pickerFolder()).filePath(QStringLiteral("Screenshots"))); }},
      {"upload-form-rule", "/resource_upload", true,
       [](Tour& t) {
         // A title too short: the first rule says so.
         if (auto* form = t.model<ResourceUploadPageModel>(QStringLiteral("resourceUploadPage"))) {
           form->setTitle(QStringLiteral("真题"));
           form->setPrice(QStringLiteral("20"));
           form->submit();
         }
         test::runEventsFor(600);
       }},
      {"cheats", "/cheats", true},
      {"cheats-subject-tab", "/cheats", true,
       [](Tour& t) {
         if (auto* vm = t.model<CheatsPageModel>(QStringLiteral("cheatsPage"))) vm->chooseCategory(QStringLiteral("sub-rs"));
         test::runEventsFor(600);
       }},
      {"cheats-failed", "/home", true,
       [](Tour& t) {
         // The list cannot be read once: nothing to show, so the error view with "重试".
         t.server->refuseNext(QStringLiteral("/v1/cheats"), 1, QStringLiteral("服务繁忙，请稍后重试"));
         t.open(QStringLiteral("/cheats"));
       }},
      {"cheat-html", "/cheats/detail/tip-04", true},
      {"cheat-markdown", "/cheats/detail/tip-05", true},
      {"messages-unread", "/home", true,
       [](Tour& t) {
         // A fresh set of messages each time: the list marks them read once shown.
         seedMessages(t);
         t.open(QStringLiteral("/message"));
       }},
      {"messages-read", "/message", true},
      {"messages-failed", "/home", true,
       [](Tour& t) {
         t.server->refuseNext(QStringLiteral("/v1/notifications/GetMessages"), 1, QStringLiteral("服务繁忙，请稍后重试"));
         t.open(QStringLiteral("/message"));
       }},
      // The help hub with the server's flag on and off, its earn-gold sheet.
      {"help-hub", "/help", true, [](Tour& t) { setReviewRewardFlag(t, true); }},
      {"help-hub-no-review", "/help", true, [](Tour& t) { setReviewRewardFlag(t, false); }},
      {"help-earn-gold", "/help", true,
       [](Tour& t) {
         setReviewRewardFlag(t, true);
         t.click(t.findVisible(QStringLiteral("earn-gold-button")));
       }},
      {"invitation", "/profile/invitation", true, closeDialog},
      {"invitation-records", "/profile/invitation", true,
       [](Tour& t) {
         if (QQuickItem* bar = t.findVisible(QStringLiteral("invitationTabBar"))) bar->setProperty("currentIndex", 1);
         test::runEventsFor(900);
       }},
      {"settings-sign-out-dialog", "/profile/settings", false,
       [](Tour& t) {
         t.click(t.findVisible(QStringLiteral("signOutButton")));
         test::runEventsFor(600);
       }},
  };
}

struct Look {
  const char* theme;
  const char* label;
};

}  // namespace

int main(int argc, char** argv) {
  // As the app does: the web engine loads with the first web page shown.
  prepareForWebEngine();
  QGuiApplication app(argc, argv);
  const QString outDir = test::shotOutputDir(argc, argv, QStringLiteral("app_tour_shots"));

  // A fresh data folder: the preferences say the agreement was accepted.
  QTemporaryDir scratch;
  qputenv("LOCALAPPDATA", scratch.path().toUtf8());
  PreferencesStore::open(scratch.filePath(QStringLiteral("Ambervale/Pellbrook")))
      ->setBool(QStringLiteral("privacy_agreement_accepted"), true);

  QStringList console;
  devserver::DevServer::Options options;
  options.dataDir = scratch.filePath(QStringLiteral("dev-server"));
  options.log = [&console](const QString& line) { console << line; };
  options.flatChapterSubjects = {QStringLiteral("sub-wg")};
  options.showHideInfo = true;
  const auto server = test::startShotDevServer(options);
  if (!server) return 1;

  // The app as it starts: the start-up host, then the window.
  StartupHost host(StartupSteps::defaults(), eventLoopFrameScheduler());
  StartupHost::setInstance(&host);
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.load(QUrl(QStringLiteral("qrc:/Pellbrook/app_bootstrap/Main.qml")));
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window) return 1;
  initDesktopWindow(window);
  test::waitFor(host.prepareApplication());
  if (!host.bootstrap()) {
    std::cerr << "the app did not start" << std::endl;
    return 1;
  }
  Tour tour{window, host.bootstrap(), server.get()};
  test::runEventsFor(2500);

  // Attempts on two chapters, made by the app's own (guest) session.
  try {
    const QDateTime now = QDateTime::currentDateTime();
    test::seedChapterAttempt(*server, "sub-rs", "rs-c1-1", "数据表示", 20, now.addDays(-2).addSecs(-3600));
    test::seedChapterAttempt(*server, "sub-rs", "rs-c1-1", "数据表示", 7, now.addSecs(-1800));
    test::seedChapterAttempt(*server, "sub-rs", "rs-c2-2", "树与图", 12, now.addDays(-1));
    test::seedChapterAttempt(*server, "sub-wg", "wg-c1-1", "OSI 参考模型", 9, now.addDays(-3));
    test::seedFavorites(*server, "sub-rs", {"q0001", "q0002", "q0014", "q0030", "q0056"});
    test::seedChapterAttempt(*server, "sub-rs", "rs-c2-2", "智能练题", 4, now.addSecs(-600), "ai_practice");
    seedDrafts(tour.bootstrap->container(), {"q0001", "q0002", "q0014", "q0030", "q0056"});
    // Its sixth question, a case question, answered wrong: the book holds it.
    test::seedChapterAttempt(*server, "sub-rs", "rs-c3-2", "面向对象设计", 6, now.addDays(-4));
    // Flash cards studied today: the dashboard's figures.
    SrsApiService flashCards(server->baseUrl());
    test::waitFor(flashCards.submitStudyLogs({{QStringLiteral("deck_1-1"), 3, 95},
                                              {QStringLiteral("deck_1-2"), 1, 40},
                                              {QStringLiteral("deck_1-3"), 4, 200}}));
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }

  // An account whose password the sign-in page's failure picture gets wrong.
  try {
    registerAccount(console);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }

  const Look looks[] = {{"Default", "default"}, {"夜间", "night"}};
  const QSize sizes[] = {{1920, 1080}, {900, 600}};
  int failures = 0;
  // PELLBROOK_SHOTS_ONLY=name,name takes only those shots (checking a page by hand).
  const QStringList only = qEnvironmentVariable("PELLBROOK_SHOTS_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
  auto take = [&](const std::vector<Shot>& shots) {
    for (const Look& look : looks) {
      auto theme = tour.bootstrap->container().read(themeProvider);
      test::waitFor(theme->setTheme(QString::fromUtf8(look.theme)));
      for (const QSize& size : sizes) {
        window->resize(size);
        test::runEventsFor(300);
        for (const Shot& shot : shots) {
          if (size.width() < 1920 && !shot.mainPage) continue;
          if (!only.isEmpty() && !only.contains(QString::fromLatin1(shot.name))) continue;
          tour.open(QString::fromUtf8(shot.location));
          if (shot.act) shot.act(tour);
          const QString file = QDir(outDir).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                         .arg(QString::fromLatin1(shot.name),
                                                              QString::fromLatin1(look.label))
                                                         .arg(size.width())
                                                         .arg(size.height()));
          failures += test::saveWindowShot(window, file) ? 0 : 1;
        }
      }
    }
  };
  take(signedOutShots());

  // The subject the video courses are made for, then back to 软件设计师.
  const auto chooseSubject = [&](const char* id, const char* name, int order) {
    auto selection = tour.bootstrap->container().read(subjectSelectionProvider);
    test::waitFor(selection->selectSubject(Subject{QString::fromLatin1(id), QString::fromUtf8(name), order}));
    test::runEventsFor(900);
  };
  chooseSubject("11743810783b404e93394ac3513e1a89", "中级 系统集成项目管理工程师", 4);
  take(previewAndVideoShots());
  chooseSubject("sub-rs", "中级 软件设计师", 1);

  // Signed in: the account pages.
  try {
    auto user = tour.bootstrap->container().read(currentUserProvider);
    test::waitFor(user->login(kPhone, kPassword));
    if (!user->signedIn()) throw std::runtime_error("not signed in");
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  try {
    const auto& signedIn = tour.bootstrap->container().read(currentUserProvider)->state();
    seedComments(signedIn ? signedIn->id : QString(), {"q0002", "q0002", "q0014", "q0030"});
    // Written behind the app's back: a notes page still open would keep what it read before.
    invalidateMyComments(tour.bootstrap->container());
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  take(signedInShots());

  delete window;
  StartupHost::setInstance(nullptr);
  return failures == 0 ? 0 : 1;
}
