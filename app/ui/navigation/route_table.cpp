// The app's route table: every page is reached through it by path.
#include "core/config/build_settings.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_arguments.h"
#include "ui/navigation/route_pages.h"

namespace pellbrook {

using nav::ExtraReader;
using nav::PageSpec;
using nav::Route;
using nav::RouteState;

namespace {

// Decodes as UTF-8 because page titles and messages arrive here as Chinese char literals;
// fromLatin1, which putIf uses for its ASCII keys, would garble them.
QString str(const char* s) { return QString::fromUtf8(s); }

// The builder captures the page name by value because it runs long after this call has returned.
// It ignores the route state, so neither query nor extra reaches a page made here. Child paths are
// written without a leading slash, as with "wrong_answers" under "/profile".
Route fixedPage(const char* path, const char* page, std::vector<Route> children = {}) {
  const QString name = str(page);
  return Route::page(str(path), [name](const RouteState&) { return PageSpec{name, {}}; },
                     std::move(children));
}

// An absent value leaves the key out altogether, so a page can tell "not given" from "given but
// empty": an optional that holds an empty string is still inserted.
void putIf(QVariantMap& args, const char* key, const std::optional<QString>& value) {
  if (value) args.insert(QString::fromLatin1(key), *value);
}

// A full web page ("/webview", "/question-video", ...).
QVariantMap webArguments(const QString& url, const QString& title, const ExtraReader& extra) {
  // The url and title keys are present even when their text is empty; headers appears only when
  // the extra supplies some.
  QVariantMap args{{QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
  if (auto headers = extra.headers()) args.insert(QStringLiteral("headers"), *headers);
  return args;
}

// --- practice sets ----------------------------------------------------------------

struct PracticeArgs {
  // Optional fields left unset are missing from the page's arguments, while title, action,
  // loadState and removeOnRight are sent every time.
  std::optional<QString> subjectId;
  QString title;
  QVariantMap selection;  // which questions: kind + ids (see PracticeSessionParams::fromPageArguments)
  // An explicit list in a fixed order, separate from the selection. A list that is set but empty
  // is still passed on, unlike an empty selection.
  std::optional<QStringList> questionIds;
  QString action;
  std::optional<QString> examId;
  std::optional<QString> sessionId;
  std::optional<QString> dailyPracticeId;
  std::optional<QString> dayKey;
  bool removeOnRight = false;
  bool spacedReview = false;
  // Refers to a position in questionIds, so whoever sets it must set that list as well, as
  // practiceSession does.
  std::optional<int> initialIndex;

  PageSpec page() const {
    // loadState depends only on whether examId is set, not on its content: a set opened with
    // examId=7 gets 2, one without an examId gets 1.
    QVariantMap args{{QStringLiteral("title"), title},
                     {QStringLiteral("action"), action},
                     {QStringLiteral("loadState"), examId ? 2 : 1},
                     {QStringLiteral("removeOnRight"), removeOnRight}};
    putIf(args, "subjectId", subjectId);
    // The daily set and "/ai_practice/practice" never fill the selection; leaving the key out
    // keeps the page from receiving an empty map as if it were a choice of questions.
    if (!selection.isEmpty()) args.insert(QStringLiteral("selection"), selection);
    if (questionIds) args.insert(QStringLiteral("questionIds"), *questionIds);
    putIf(args, "examId", examId);
    putIf(args, "sessionId", sessionId);
    putIf(args, "dailyPracticeId", dailyPracticeId);
    putIf(args, "dayKey", dayKey);
    if (initialIndex) args.insert(QStringLiteral("initialIndex"), *initialIndex);
    // Sent only when true, so a missing key stands for false; removeOnRight, by contrast, is sent
    // with either value.
    if (spacedReview) args.insert(QStringLiteral("spacedReview"), true);
    return PageSpec{nav::pages::kPractice, args};
  }
};

// Chapter, knowledge-point and past-paper sets share one shape.
PageSpec catalogueSet(const RouteState& s, const QString& subjectId, const char* column,
                      const QString& itemId, const QString& title, const char* action) {
  // The column name becomes the selection's kind. Chapter 12 of subject 3 gives kind "chapterid",
  // subjectId "3" and itemId "12". The examId and sessionId come from the query rather than from
  // the caller, so adding examId=5 to any of these links also switches loadState to 2 in page().
  PracticeArgs a;
  a.subjectId = subjectId;
  a.title = title;
  a.selection = {{QStringLiteral("kind"), QString::fromLatin1(column)},
                 {QStringLiteral("subjectId"), subjectId},
                 {QStringLiteral("itemId"), itemId}};
  a.action = str(action);
  a.examId = s.query(QStringLiteral("examId"));
  a.sessionId = s.query(QStringLiteral("sessionId"));
  return a.page();
}

// Stands in for a page whose question ids are missing, so that the navigation still ends on
// something readable under the title the caller asked for.
PageSpec plainMessagePage(const QString& title, const char* message) {
  return PageSpec{nav::pages::kMessage, {{QStringLiteral("title"), title}, {QStringLiteral("message"), str(message)}}};
}

// The fallback for the daily set and daily result routes when their extra can't be used. Values
// passed in win, and each missing one is looked up in the query by itself: with a subjectId passed
// and no dayKey, only dayKey is read from the query.
PageSpec dailyWorkspace(const RouteState& s, std::optional<QString> subjectId, std::optional<QString> dayKey) {
  if (!subjectId) subjectId = nav::stringValue(s.query(QStringLiteral("subjectId")).value_or(QString()));
  if (!dayKey) dayKey = nav::stringValue(s.query(QStringLiteral("dayKey")).value_or(QString()));
  QVariantMap args;
  putIf(args, "subjectId", subjectId);
  putIf(args, "dayKey", dayKey);
  return PageSpec{QStringLiteral("DailyPracticePage"), args};
}

// Only subjectId is required in the extra map. Without it the workspace opens with nothing from
// the map, so its subject and day can come only from the query. No selection is set here; the set
// is described by questionIds.
PageSpec dailyPracticeSet(const RouteState& s) {
  ExtraReader extra(s.extra);
  if (!extra.isMap()) return dailyWorkspace(s, std::nullopt, std::nullopt);
  const auto& m = extra.map();
  const auto subjectId = nav::stringValue(m.value(QStringLiteral("subjectId")));
  if (!subjectId) return dailyWorkspace(s, std::nullopt, std::nullopt);
  PracticeArgs a;
  a.subjectId = subjectId;
  a.title = nav::stringValue(m.value(QStringLiteral("objectName"))).value_or(QStringLiteral("每日打卡"));
  a.questionIds = nav::stringListValue(m.value(QStringLiteral("questionIds")));
  a.action = QStringLiteral("daily");
  // Read from the extra, not from the query as in catalogueSet; when present it still turns
  // loadState to 2.
  a.examId = nav::stringValue(m.value(QStringLiteral("examId")));
  a.dailyPracticeId = nav::stringValue(m.value(QStringLiteral("dailyPracticeId")));
  a.dayKey = nav::stringValue(m.value(QStringLiteral("dayKey")));
  return a.page();
}

PageSpec dailyPracticeResult(const RouteState& s) {
  ExtraReader extra(s.extra);
  if (!extra.isMap()) return dailyWorkspace(s, std::nullopt, std::nullopt);
  const auto& m = extra.map();
  const auto subjectId = nav::stringValue(m.value(QStringLiteral("subjectId")));
  const auto dayKey = nav::stringValue(m.value(QStringLiteral("dayKey")));
  const QVariant result = m.value(QStringLiteral("result"));
  // Subject and day are read before this check so that a result that can't be read still opens the
  // workspace on the same subject and day. A readable result is handed on as the untouched
  // variant.
  if (!nav::readsAsDailyCompletion(result)) return dailyWorkspace(s, subjectId, dayKey);
  QVariantMap args{{QStringLiteral("result"), result}};
  putIf(args, "subjectId", subjectId);
  putIf(args, "dayKey", dayKey);
  return PageSpec{QStringLiteral("DailyPracticeResultPage"), args};
}

PageSpec practiceSession(const RouteState& s) {
  ExtraReader extra(s.extra);
  const QStringList ids = extra.textList(QStringLiteral("questionIds")).value_or(QStringList{});
  const QString title = extra.text(QStringLiteral("title")).value_or(QStringLiteral("练习"));
  const auto subjectId = extra.text(QStringLiteral("subjectId"));
  const bool removeOnRight = extra.boolean(QStringLiteral("removeOnRight")).value_or(false);
  // Title is read before this check because the message page shows it too. An absent id list has
  // already become an empty one, so both cases end here, as does a missing subject even when ids
  // are present.
  if (ids.isEmpty() || !subjectId) return plainMessagePage(title, "缺少必要的参数");
  PracticeArgs a;
  a.subjectId = subjectId;
  a.title = title;
  // Here the selection names the questions themselves, under kind "id", instead of a chapter,
  // knowledge point or paper as in catalogueSet.
  a.selection = {{QStringLiteral("kind"), QStringLiteral("id")}, {QStringLiteral("questionIds"), ids}};
  a.action = QStringLiteral("practice_session");
  a.removeOnRight = removeOnRight;
  // A practice opened at one question of a list keeps the list's order.
  if (const auto start = extra.integer(QStringLiteral("initialIndex"))) {
    // The ids now travel twice: inside the selection, and as the ordered list that the start index
    // counts into.
    a.questionIds = ids;
    // A negative start is raised to the first question: -3 becomes 0, and 4 stays 4.
    a.initialIndex = std::max(0, *start);
  }
  // A review keeps its order too: the most overdue card first.
  if (extra.boolean(QStringLiteral("spacedReview")).value_or(false)) {
    // Both this block and the one above may run for the same request. They assign the same list,
    // so neither undoes the other.
    a.spacedReview = true;
    a.questionIds = ids;
  }
  return a.page();
}

PageSpec questionGroup(const RouteState& s) {
  ExtraReader extra(s.extra);
  QStringList ids;
  // value_or returns the list by value, and the loop keeps that temporary alive until it ends.
  // Looping over a reference into the temporary optional would dangle.
  for (const QString& id : extra.anyList(QStringLiteral("questionIds")).value_or(QStringList{})) {
    // Empty ids are dropped before the check below, with the order of the rest kept: "a", "", "b"
    // becomes "a", "b", while a list of nothing but empty strings gets the message page, just like
    // a missing list.
    if (!id.isEmpty()) ids << id;
  }
  const QString title = extra.text(QStringLiteral("title")).value_or(QStringLiteral("题目列表"));
  if (ids.isEmpty()) return plainMessagePage(title, "没有可复习的题目");
  return PageSpec{QStringLiteral("QuestionGroupReviewPage"),
                  {{QStringLiteral("title"), title},
                   {QStringLiteral("questionIds"), ids},
                   {QStringLiteral("description"), QStringLiteral("从机考页面返回的题目")},
                   {QStringLiteral("practiceTitle"), title}}};
}

// The two titles are separate because callers differ: the chapter route passes one name for both,
// while "/question/:questionId" gives the practice a heading of its own.
PageSpec singleQuestion(const QString& questionId, const QString& title, const QString& practiceTitle) {
  return PageSpec{QStringLiteral("SingleQuestionPreviewPage"),
                  {{QStringLiteral("questionId"), questionId},
                   {QStringLiteral("title"), title},
                   {QStringLiteral("practiceTitle"), practiceTitle},
                   {QStringLiteral("actionLabel"), QStringLiteral("练这道题")}}};
}

// --- the subject subtree -------------------------------------------------------------

Route subjectRoutes() {
  // Children are built before their parent because the parent's braced list copies them; changing
  // chapterPractice after chapter has been built would not alter the route table.
  auto chapterPractice = Route::page(QStringLiteral("practice"), [](const RouteState& s) {
    // Parameters of the enclosing patterns are visible here too. For
    // /question_bank/subject/3/chapter/12/practice, subjectId is "3" and chapterId is "12".
    // Without a name in the query, the id itself becomes the title, so this set would be headed
    // "12".
    const QString chapterId = s.param(QStringLiteral("chapterId"));
    return catalogueSet(s, s.param(QStringLiteral("subjectId")), "chapterid", chapterId,
                        s.query(QStringLiteral("name")).value_or(chapterId), "chapter");
  });
  auto chapterQuestion = Route::page(QStringLiteral("question/:questionId"), [](const RouteState& s) {
    // Falls back to a fixed heading, not to an id as its sibling routes do. Only the question id
    // goes to the page; the subject and chapter in the path merely place the route.
    const QString title = s.query(QStringLiteral("name")).value_or(QStringLiteral("题目详情"));
    return singleQuestion(s.param(QStringLiteral("questionId")), title, title);
  });
  auto chapter = Route::page(
      QStringLiteral("chapter/:chapterId"),
      [](const RouteState& s) {
        const QString chapterId = s.param(QStringLiteral("chapterId"));
        // Three routes share this page, and kind tells it which id key to expect: chapterId,
        // knowledgePointId or testPaperId. The display name is under "name" for the first two but
        // under "paperName" for past papers, so the keys can't be unified here alone.
        return PageSpec{nav::pages::kAttemptList,
                        {{QStringLiteral("kind"), QStringLiteral("chapter")},
                         {QStringLiteral("subjectId"), s.param(QStringLiteral("subjectId"))},
                         {QStringLiteral("chapterId"), chapterId},
                         {QStringLiteral("name"), s.query(QStringLiteral("name")).value_or(chapterId)}}};
      },
      {chapterPractice, chapterQuestion});

  auto pointPractice = Route::page(QStringLiteral("practice"), [](const RouteState& s) {
    const QString pointId = s.param(QStringLiteral("knowledgePointId"));
    // The spellings are distinct values: "knowledgepointid" is the selection's kind,
    // "knowledgepoint" the practice action, and "knowledgePoint" the kind given to the attempt
    // list below.
    return catalogueSet(s, s.param(QStringLiteral("subjectId")), "knowledgepointid", pointId,
                        s.query(QStringLiteral("name")).value_or(pointId), "knowledgepoint");
  });
  auto point = Route::page(
      QStringLiteral("knowledge_point/:knowledgePointId"),
      [](const RouteState& s) {
        const QString pointId = s.param(QStringLiteral("knowledgePointId"));
        return PageSpec{nav::pages::kAttemptList,
                        {{QStringLiteral("kind"), QStringLiteral("knowledgePoint")},
                         {QStringLiteral("subjectId"), s.param(QStringLiteral("subjectId"))},
                         {QStringLiteral("knowledgePointId"), pointId},
                         {QStringLiteral("name"), s.query(QStringLiteral("name")).value_or(pointId)}}};
      },
      {pointPractice});

  auto aiSet = Route::page(QStringLiteral("ai_practice"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    PracticeArgs a;
    // The subject comes from the path, while everything else in this set comes from the extra.
    a.subjectId = s.param(QStringLiteral("subjectId"));
    a.title = QStringLiteral("AI智能刷题");
    // The set's questions as a typed selection (see QuestionSelection), never as condition text.
    if (auto fields = extra.selectionFields(QStringLiteral("selection"))) {
      // Without usable fields the selection stays empty and page() omits it, which leaves
      // questionIds as the only description of the set.
      a.selection = {{QStringLiteral("kind"), QStringLiteral("fields")}, {QStringLiteral("fields"), *fields}};
    }
    a.questionIds = extra.anyList(QStringLiteral("questionIds"));
    // The caller may override the action here; the "/ai_practice/practice" route below fixes it
    // instead.
    a.action = extra.text(QStringLiteral("action")).value_or(QStringLiteral("ai_practice"));
    return a.page();
  });

  return Route::page(
      QStringLiteral("/question_bank/subject/:subjectId"),
      [](const RouteState& s) {
        return PageSpec{QStringLiteral("ChapterListPage"),
                        {{QStringLiteral("subjectId"), s.param(QStringLiteral("subjectId"))}}};
      },
      {chapter, point, aiSet});
}

Route pastPaperRoutes() {
  // A local variable called nav can coexist with the namespace: a name in front of :: is looked up
  // only among namespaces, types and templates, so nav::pages below still means the namespace.
  auto nav = Route::page(QStringLiteral("nav/:testPaperId"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // The path holds only the paper's id. Subject and paper name must come in the extra; a bare
    // link opens the list with an empty subjectId and the general heading.
    return PageSpec{nav::pages::kAttemptList,
                    {{QStringLiteral("kind"), QStringLiteral("pastPaper")},
                     {QStringLiteral("subjectId"), extra.text(QStringLiteral("subjectId")).value_or(QString())},
                     {QStringLiteral("testPaperId"), s.param(QStringLiteral("testPaperId"))},
                     {QStringLiteral("paperName"),
                      extra.text(QStringLiteral("paperName")).value_or(QStringLiteral("历年真题"))}}};
  });
  auto practice = Route::page(QStringLiteral("practice/:testPaperId"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // Input comes from three places: the paper id from the path, subject and name from the extra,
    // and, inside catalogueSet, examId and sessionId from the query.
    return catalogueSet(s, extra.text(QStringLiteral("subjectId")).value_or(QString()), "testpaperid",
                        s.param(QStringLiteral("testPaperId")),
                        extra.text(QStringLiteral("paperName")).value_or(QStringLiteral("历年真题")), "testpaper");
  });
  return fixedPage("/question_bank/past_papers", "PastPapersPage", {nav, practice});
}

Route mockExamRoutes() {
  auto practice = Route::page(QStringLiteral("practice"), [](const RouteState& s) {
    QVariantMap args;
    // The examId is optional in this route and is left out when the query lacks it. The result
    // route below has it in its path, so there it is part of the match.
    putIf(args, "examId", s.query(QStringLiteral("examId")));
    return PageSpec{QStringLiteral("MockExamPracticePage"), args};
  });
  auto exam = Route::page(QStringLiteral("exam/:testPaperId"), [](const RouteState& s) {
    return PageSpec{QStringLiteral("MockExamInterfacePage"),
                    {{QStringLiteral("testPaperId"), s.param(QStringLiteral("testPaperId"))}}};
  });
  auto result = Route::page(QStringLiteral("result/:examId"), [](const RouteState& s) {
    return PageSpec{QStringLiteral("MockExamResultPage"), {{QStringLiteral("examId"), s.param(QStringLiteral("examId"))}}};
  });
  return fixedPage("/question_bank/mock_exam", "MockExamPage", {practice, exam, result});
}

Route dailyRoutes() {
  auto daily = Route::page(QStringLiteral("/daily_practice"), [](const RouteState& s) {
    QVariantMap args;
    putIf(args, "subjectId", s.query(QStringLiteral("subjectId")));
    putIf(args, "dayKey", s.query(QStringLiteral("dayKey")));
    return PageSpec{QStringLiteral("DailyPracticePage"), args};
  });
  // The first two children use the free functions above as their builders. When their extra is
  // unusable, those lead back to the same page that this parent route builds.
  daily.children = {Route::page(QStringLiteral("do"), dailyPracticeSet),
                    Route::page(QStringLiteral("result"), dailyPracticeResult),
                    Route::page(QStringLiteral("leaderboard"), [](const RouteState& s) {
                      QVariantMap args;
                      putIf(args, "subjectId", s.query(QStringLiteral("subjectId")));
                      // The same page as the top-level "/ranking" route, but able to carry a
                      // subject, which that fixed route can't.
                      return PageSpec{QStringLiteral("RankingPage"), args};
                    })};
  return daily;
}

Route webPage(const char* path, const char* defaultTitle, bool scoped) {
  const QString title = str(defaultTitle);
  // The default title is copied into the builder and used only when the extra has no title of its
  // own.
  return Route::page(str(path), [title, scoped](const RouteState& s) {
    ExtraReader extra(s.extra);
    QVariantMap args = webArguments(extra.text(QStringLiteral("url")).value_or(QString()),
                                    extra.text(QStringLiteral("title")).value_or(title), extra);
    // The scope is passed on only for routes created as scoped; for others, a scope in the extra
    // is ignored.
    if (scoped) putIf(args, "learningUserScope", extra.text(QStringLiteral("learningUserScope")));
    return PageSpec{nav::pages::kWebView, args};
  });
}

}  // namespace

std::vector<Route> buildAuthRoutes() {
  std::vector<Route> routes;
  for (const char* path : {"/login", "/register", "/forgot-password", "/bind-phone"}) {
    // A fresh copy in each round, captured by value, so each of the four builders keeps its own
    // path.
    const QString p = str(path);
    routes.push_back(Route::page(p, [p](const RouteState& s) {
      // Runs when the page is built, not while the table is being assembled. A path added to the
      // list above therefore needs a branch in buildDefaultAuthRoutePage too, or opening it
      // throws.
      PageSpec page = buildDefaultAuthRoutePage(p);
      // The sign-in page opened after a new account or password shows its number.
      if (p == QLatin1String("/login")) putIf(page.arguments, "phone", ExtraReader(s.extra).text(QStringLiteral("phone")));
      return page;
    }));
  }
  return routes;
}

// Comparison is exact, including case and slashes: "/login" matches, but "/login/" falls through
// to the exception. The phone number is not added here but in buildAuthRoutes, so a direct caller
// gets the login page without it.
PageSpec buildDefaultAuthRoutePage(const QString& path) {
  if (path == QLatin1String("/login")) {
    return PageSpec{QStringLiteral("LoginPage"),
                    {{QStringLiteral("isRoute"), true},
                     {QStringLiteral("timeoutsMs"), QVariantList{20000, 10000, 10000, 30000}}}};
  }
  if (path == QLatin1String("/register")) return PageSpec{QStringLiteral("RegisterPage"), {}};
  if (path == QLatin1String("/forgot-password")) return PageSpec{QStringLiteral("ForgotPasswordPage"), {}};
  if (path == QLatin1String("/bind-phone")) return PageSpec{QStringLiteral("BindPhonePage"), {}};
  throw std::invalid_argument("path: Unknown auth route");
}

nav::RouteTable buildRouteTable() {
  nav::RouteTable t;
  // Must name a route that exists in the table; "/home" is the second branch below.
  t.initialLocation = QStringLiteral("/home");
  // An index into the branches below, so adding or reordering entries changes what it selects.
  // Counted from zero, 6 is "/software-designer-guide", the last of the seven.
  t.preloadedBranch = 6;

  t.branches = {
      Route::page(QStringLiteral("/pdf-resources"),
                  [](const RouteState& s) {
                    QVariantMap args;
                    const auto category = s.query(QStringLiteral("category"));
                    // A missing category and "all" reach the page alike, with no category key. Any
                    // other value is normalized first, so the page doesn't get the raw query text.
                    if (category && *category != QLatin1String("all")) {
                      args.insert(QStringLiteral("category"), nav::normalizePdfResourceCategory(*category));
                    }
                    return PageSpec{QStringLiteral("PdfResourceCenterPage"), args};
                  }),
      fixedPage("/home", "HomePage"),
      fixedPage("/videos", "VideoCenterPage"),
      fixedPage("/requests", "FeatureRequestListPage"),
      Route::page(QStringLiteral("/help"),
                  [](const RouteState&) {
                    return PageSpec{QStringLiteral("HelpPage"),
                                    {{QStringLiteral("first"), true}, {QStringLiteral("second"), true}}};
                  }),
      fixedPage("/profile", "ProfilePage",
                {fixedPage("wrong_answers", "WrongAnswersPage"), fixedPage("favorites", "FavoritesPage"),
                 fixedPage("notes", "NotesPage"), fixedPage("drafts", "DraftsPage"),
                 fixedPage("settings", "SettingsPage"), fixedPage("edit_profile", "EditProfilePage"),
                 fixedPage("about", "AboutUsPage"), fixedPage("invitation", "InvitationPage")}),
      fixedPage("/software-designer-guide", "SubjectCourseTabPage"),
  };

  // Must be a reference: pushing into a copy would leave the returned table without these routes.
  auto& r = t.routes;
  r.push_back(fixedPage("/cheats", "CheatsPage", {Route::page(QStringLiteral("detail/:cheatId"), [](const RouteState& s) {
                          return PageSpec{QStringLiteral("CheatsDetailPage"),
                                          {{QStringLiteral("cheatId"), s.param(QStringLiteral("cheatId"))}}};
                        })}));
  // Registered ahead of "/videos/:courseId", whose parameter would also fit the word "player".
  // Keep this order so that the literal path gets the first chance in a lookup that follows the
  // list.
  r.push_back(Route::page(QStringLiteral("/videos/player"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // The appId comes from the build settings and can't be set by the caller; only the file and
    // title are taken from the extra.
    return PageSpec{QStringLiteral("TencentVideoPlayerPage"),
                    {{QStringLiteral("fileId"), extra.anyText(QStringLiteral("fileId")).value_or(QString())},
                     {QStringLiteral("title"), extra.anyText(QStringLiteral("title")).value_or(QStringLiteral("视频播放"))},
                     {QStringLiteral("appId"), QString::fromUtf8(build::kVideoCloudAppId)}}};
  }));
  r.push_back(Route::page(QStringLiteral("/videos/:courseId"), [](const RouteState& s) {
    const QString courseId = s.param(QStringLiteral("courseId"));
    // The course is looked up before its page is chosen, so a stale or mistyped id ends on a plain
    // text line and VideoCoursePage is built only for ids that exist.
    if (!nav::videoCourseExists(courseId)) return PageSpec{nav::pages::kBareText, {{QStringLiteral("text"), QStringLiteral("课程不存在")}}};
    return PageSpec{QStringLiteral("VideoCoursePage"), {{QStringLiteral("courseId"), courseId}}};
  }));
  r.push_back(Route::page(QStringLiteral("/question-video"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // Uses the same web view and arguments as "/webview", except that a learningUserScope in the
    // extra is not passed on.
    return PageSpec{nav::pages::kWebView,
                    webArguments(extra.anyText(QStringLiteral("url")).value_or(QString()),
                                 extra.anyText(QStringLiteral("title")).value_or(QStringLiteral("视频讲解")), extra)};
  }));
  r.push_back(Route::redirect(QStringLiteral("/mock_exam_start"), QStringLiteral("/question_bank/mock_exam")));
  // Only the bare path is redirected; "/ai_practice/practice" is registered below as a page of its
  // own.
  r.push_back(Route::redirect(QStringLiteral("/ai_practice"), QStringLiteral("/ai_practice_filter")));
  r.push_back(Route::redirect(QStringLiteral("/past_papers"), QStringLiteral("/question_bank/past_papers")));
  // The longer paths that start with this one, for subjects, mock exams and past papers, are
  // separate top-level routes and not children of this redirect.
  r.push_back(Route::redirect(QStringLiteral("/question_bank"), QStringLiteral("/home")));
  r.push_back(Route::page(QStringLiteral("/webview_horizontal_mock_exam"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // Both values have defaults, so this route works without any extra: it then opens the practice
    // address from the build settings.
    QVariantMap args = webArguments(
        extra.text(QStringLiteral("url")).value_or(QString::fromUtf8(build::kOnlinePracticeUrl)),
        extra.text(QStringLiteral("title")).value_or(QStringLiteral("网页版刷题")), extra);
    // Added after the shared helper has run, since webArguments knows only url, title and headers.
    // The explicit false states the choice to the page.
    args.insert(QStringLiteral("mockExamCloseButton"), false);
    return PageSpec{nav::pages::kFullWindowWebPage, args};
  }));
  r.push_back(dailyRoutes());
  r.push_back(subjectRoutes());
  r.push_back(mockExamRoutes());
  r.push_back(pastPaperRoutes());
  r.push_back(fixedPage("/knowledge_point_practice", "KnowledgePointEntryPage"));
  r.push_back(fixedPage("/ai_practice_filter", "AiPracticeFilterPage"));
  r.push_back(Route::page(QStringLiteral("/must-study"), [](const RouteState& s) {
    // An absent subject is sent as an empty string, so this page and its session child find the
    // key every time, unlike the daily routes, which leave it out.
    return PageSpec{QStringLiteral("MustStudyDashboardPage"),
                    {{QStringLiteral("subjectId"), s.query(QStringLiteral("subjectId")).value_or(QString())}}};
  }, {Route::page(QStringLiteral("session"), [](const RouteState& s) {
        QVariantMap args{{QStringLiteral("subjectId"), s.query(QStringLiteral("subjectId")).value_or(QString())}};
        putIf(args, "cardId", s.query(QStringLiteral("cardId")));
        return PageSpec{QStringLiteral("MustStudySessionPage"), args};
      })}));
  r.push_back(Route::page(QStringLiteral("/ai_practice/practice"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    PracticeArgs a;
    // Differs from the subject's own "ai_practice" child: the subject comes from the extra and not
    // from the path, the title can be set through objectName, no selection is read, and an examId
    // in the query gives loadState 2.
    a.subjectId = extra.text(QStringLiteral("subjectId")).value_or(QString());
    a.title = extra.text(QStringLiteral("objectName")).value_or(QStringLiteral("AI智能刷题"));
    a.questionIds = extra.anyList(QStringLiteral("questionIds"));
    a.action = QStringLiteral("ai_practice");
    a.examId = s.query(QStringLiteral("examId"));
    return a.page();
  }));
  r.push_back(fixedPage("/search", "SearchPage"));
  r.push_back(fixedPage("/message", "MessageListPage"));
  r.push_back(Route::page(QStringLiteral("/resource_market"), [](const RouteState& s) {
    // A tab that is missing or yields no number becomes 0; tab=2 opens tab 2.
    const int tab = nav::parseQueryInt(s.query(QStringLiteral("tab")).value_or(QString())).value_or(0);
    return PageSpec{QStringLiteral("ResourceMarketPage"), {{QStringLiteral("tab"), tab}}};
  }));
  r.push_back(fixedPage("/resource_upload", "ResourceUploadPage"));
  r.push_back(Route::page(QStringLiteral("/question_list"), questionGroup));
  r.push_back(fixedPage("/gold-history", "GoldHistoryPage"));
  r.push_back(webPage("/webview", "内容", /*scoped=*/true));
  r.push_back(Route::page(QStringLiteral("/study-journey"), [](const RouteState&) {
    // The course is asked for inside the builder, so it is the one current when the page is built,
    // not the one at the time the table was made.
    return PageSpec{QStringLiteral("StudyJourneyPage"),
                    nav::studyJourneyPageArguments(studyJourneyRouteCourse())};
  }));
  r.push_back(Route::page(QStringLiteral("/webview-horizontal"), [](const RouteState& s) {
    ExtraReader extra(s.extra);
    // The choice of page is left to the helper, which takes the headers first, then title and url;
    // swapping the two strings would still compile.
    return nav::buildMockExamAwareHorizontalPage(extra.headers(),
                                                 extra.text(QStringLiteral("title")).value_or(QStringLiteral("内容")),
                                                 extra.text(QStringLiteral("url")).value_or(QString()));
  }));
  r.push_back(Route::page(QStringLiteral("/question/:questionId"), [](const RouteState& s) {
    return singleQuestion(s.param(QStringLiteral("questionId")), QStringLiteral("题目详情"),
                          QStringLiteral("消息中的题目"));
  }));
  r.push_back(Route::page(QStringLiteral("/practice_session"), practiceSession));
  r.push_back(fixedPage("/practice_results", "PracticeResultsPage"));
  r.push_back(fixedPage("/notes/view_all", "AllNotesPage"));
  r.push_back(fixedPage("/ranking", "RankingPage"));
  r.push_back(fixedPage("/practice_history", "PracticeHistoryPage"));
  r.push_back(fixedPage("/account_deletion", "AccountDeletionPage"));
  r.push_back(Route::page(QStringLiteral("/pdf-resources/preview"), [](const RouteState& s) {
    // The whole extra goes to readPdfPreviewArgs, which alone decides the argument names for this
    // page.
    return PageSpec{QStringLiteral("PdfResourcePreviewPage"), nav::readPdfPreviewArgs(s.extra)};
  }));
  r.push_back(fixedPage("/pdf_download", "PdfDownloadPage"));
  // The past-paper download page is the study-material centre opened on its paper category.
  r.push_back(Route::page(QStringLiteral("/test_paper_download"), [](const RouteState&) {
    // This value skips the normalizing step that "/pdf-resources" applies, so it has to be written
    // in the form the page already expects.
    return PageSpec{QStringLiteral("PdfResourceCenterPage"), {{QStringLiteral("category"), QStringLiteral("paper")}}};
  }));
  // The temporary vector lives until the loop ends, so its routes can be moved out; the non-const
  // reference is what makes the move possible, as a const one would copy.
  for (auto& auth : buildAuthRoutes()) r.push_back(std::move(auth));
  r.push_back(Route::page(QStringLiteral("/resource-market"), [](const RouteState&) {
    // The hyphenated path ignores the query and opens tab 0; only "/resource_market" with an
    // underscore reads a tab.
    return PageSpec{QStringLiteral("ResourceMarketPage"), {{QStringLiteral("tab"), 0}}};
  }));
  r.push_back(fixedPage("/feature-request/create", "CreateFeatureRequestPage"));
  r.push_back(Route::page(QStringLiteral("/feature-request/detail/:requestId"), [](const RouteState& s) {
    return PageSpec{QStringLiteral("FeatureRequestDetailPage"),
                    {{QStringLiteral("requestId"), s.param(QStringLiteral("requestId"))}}};
  }));
  r.push_back(fixedPage("/settings/about", "AboutPage"));
  r.push_back(fixedPage("/settings/change_password", "ChangePasswordPage"));
  r.push_back(fixedPage("/settings/change_phone", "ChangePhonePage"));
  r.push_back(fixedPage("/settings/open_source_libraries", "OpenSourceLibrariesPage"));
  r.push_back(fixedPage("/question-update", "QuestionUpdatePage"));
  // Opens the same page as the "edit_profile" child of "/profile", but as a top-level route
  // outside that branch.
  r.push_back(fixedPage("/edit_profile", "EditProfilePage"));
  r.push_back(fixedPage("/srs/dashboard", "SrsDashboardPage"));
  r.push_back(fixedPage("/srs/study", "SrsStudyPage"));
  r.push_back(Route::page(QStringLiteral("/srs/completion"), [](const RouteState&) {
    // The builder ignores the route state, so this path shows zeros whatever the caller sends. The
    // five keys are set to integer 0 rather than left out, so the page finds a number under each.
    QVariantMap zeros;
    for (const char* k : {"totalCards", "studyMinutes", "newCards", "reviewCards", "totalDays"}) {
      zeros.insert(QString::fromLatin1(k), 0);
    }
    return PageSpec{QStringLiteral("SrsCompletionPage"), zeros};
  }));
  return t;
}

}  // namespace pellbrook
