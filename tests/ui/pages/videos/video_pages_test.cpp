// The video centre, a course and the player: the models without a screen,
// the player on the real web engine with stand-in player scripts served here.
#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "data/storage/subject_providers.h"
#include "support/shared_web_view_window.h"
#include "ui/pages/videos/tencent_video_player_page_model.h"
#include "ui/pages/videos/video_center_page_model.h"
#include "ui/pages/videos/video_course_page_model.h"

using namespace pellbrook;

namespace {

// Checks the video pages at two levels. The first fixture builds page models directly on a
// container and a router, changes the subject or calls a model method, and reads the result from
// the model, the router's visible page or the recording clipboard. The second pushes the player
// route, lets the web view fetch its scripts from a local handler, and reads the outcome by
// evaluating JavaScript in the loaded page. Both go through the router, so the arguments a course
// page passes on are the same kind the player page reads.
const QString kIntegrationSubject = QStringLiteral("中级 系统集成项目管理工程师");

// Member order matters here: the container's initializer uses the clipboard, so that must be
// declared first, and the subject override hands out the member declared above it. Tests keep both
// pointers and so share the very objects the models work with.
class VideoPagesModelTest : public ::testing::Test {
 protected:
  void TearDown() override { container->dispose(); }
  std::shared_ptr<CurrentSubjectNotifier> subject = std::make_shared<CurrentSubjectNotifier>(
      Subject{QStringLiteral("11743810783b404e93394ac3513e1a89"), kIntegrationSubject, 4});
  std::shared_ptr<test::RecordingClipboard> clipboard = std::make_shared<test::RecordingClipboard>();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; }),
      state::overrideWithValue(clipboardProvider, std::static_pointer_cast<Clipboard>(clipboard))});
  AppRouter router{buildRouteTable()};
};

TEST_F(VideoPagesModelTest, TheCentreListsTheSubjectsCoursesAndFollowsTheSubject) {
  VideoCenterPageModel centre(container, &router);
  ASSERT_EQ(centre.courses().size(), 2);
  // Rows cross to QML as variant maps, so the test reads them by key, as a delegate would.
  const QVariantMap first = centre.courses()[0].toMap();
  EXPECT_EQ(first.value("id"), "hollin-recorded");
  EXPECT_EQ(first.value("period"), "2024年11月课程");
  EXPECT_EQ(first.value("title"), "系统集成项目管理工程师录播课");
  EXPECT_TRUE(first.value("summary").toString().endsWith(QStringLiteral("老师 · 43课时")));
  EXPECT_EQ(centre.courses()[1].toMap().value("id"), "talven-live");
  EXPECT_EQ(centre.status(), "ready");

  // Run in order on one centre: a subject with one course, one with none, and no subject at all,
  // where the text falls back to a general wording instead of a name.
  const struct {
    std::optional<Subject> subject;
    int courses;
    const char* emptyText;
  } cases[] = {
      {Subject{"s-jl", "信息系统监理师", 5}, 1, "信息系统监理师暂未提供视频课程"},
      {Subject{"sub-rs", "中级 软件设计师", 1}, 0, "中级 软件设计师暂未提供视频课程"},
      {std::nullopt, 0, "当前科目暂未提供视频课程"},
  };
  for (const auto& c : cases) {
    // The centre was built before this change, so the new list shows that it follows the notifier
    // rather than a copy taken at construction.
    subject->set(c.subject);
    EXPECT_EQ(centre.courses().size(), c.courses);
    EXPECT_EQ(centre.emptyText(), QString::fromUtf8(c.emptyText));
    EXPECT_EQ(centre.status(), c.courses ? "ready" : "empty");
  }
  // The second column starts at exactly 900: 899 still gives one, and 1920 shows that a wider page
  // gets no third.
  const std::pair<double, int> widths[] = {{899, 1}, {900, 2}, {300, 1}, {1920, 2}};
  for (const auto& [width, columns] : widths) {
    EXPECT_EQ(centre.columnsFor(width), columns) << width;
  }
  // The last case left no subject and an empty list, so opening goes by the id alone and does not
  // need the course to be on show.
  centre.openCourse(QStringLiteral("morrow-monitor"));
  EXPECT_EQ(router.visiblePage().page, "VideoCoursePage");
  EXPECT_EQ(router.visiblePage().arguments.value("courseId"), "morrow-monitor");
}

TEST_F(VideoPagesModelTest, LessonsPlayTheirVideoOrCopyTheTeachersContact) {
  VideoCoursePageModel course(container, &router, QStringLiteral("hollin-recorded"));
  EXPECT_EQ(course.title(), "系统集成项目管理工程师录播课");
  EXPECT_TRUE(course.summary().endsWith(QStringLiteral("老师 · 43课时")));
  const QVariantList sections = course.sections();
  ASSERT_EQ(sections.size(), 3);
  // Both indexes count from zero, so section 1, lesson 7 is the second section's eighth row, the
  // one titled 08. Its neighbour at index 6 has a video, which shows that the flag belongs to the
  // lesson and not to the section.
  const QVariantMap security = sections[1].toMap().value("lessons").toList()[7].toMap();
  EXPECT_EQ(security.value("title"), "08第8章:信息安全工程");
  EXPECT_EQ(security.value("hasVideo"), false);
  EXPECT_EQ(sections[1].toMap().value("lessons").toList()[6].toMap().value("hasVideo"), true);

  QStringList messages;
  // Connected before the first playLesson, since a signal sent earlier would not be recorded.
  QObject::connect(&course, &PageModel::message, [&](const QString& text, PageModel::MessageKind, int) { messages << text; });
  const nav::PageSpec before = router.visiblePage();
  // Same row as above, the one without a video: it takes the contact branch, which copies and
  // reports but leaves the route alone.
  course.playLesson(1, 7);
  const auto contact = VideoCourseCatalog::byId("hollin-recorded")->contactWeChat;
  EXPECT_EQ(clipboard->copied, QStringList{contact});
  EXPECT_EQ(messages, QStringList{"本节视频正在整理，老师微信已复制"});
  EXPECT_EQ(router.visiblePage(), before) << "nothing was opened";

  course.playLesson(2, 0);
  EXPECT_EQ(router.visiblePage().page, "TencentVideoPlayerPage");
  const auto lesson = VideoCourseCatalog::byId("hollin-recorded")->sections[2].lessons[0];
  EXPECT_EQ(router.visiblePage().arguments.value("fileId"), lesson.fileId);
  EXPECT_EQ(router.visiblePage().arguments.value("title"), "1知识点串讲与ITTO记忆技巧");
  // Section 9 lies past the three sections, and section 0 has no lesson at index 5. The clipboard
  // count of 1 is the contact copied earlier, so neither call added another.
  course.playLesson(9, 0);
  course.playLesson(0, 5);
  EXPECT_EQ(clipboard->copied.size(), 1) << "rows that do not exist do nothing";
}

// The preview is not a lesson row: its file id comes from the course itself, and the title the
// player receives ends in 试听. The app id travels in the route arguments too.
TEST_F(VideoPagesModelTest, ThePreviewPlaysUnderTheCourseTitle) {
  VideoCoursePageModel course(container, &router, QStringLiteral("talven-live"));
  course.playPreview();
  ASSERT_EQ(router.visiblePage().page, "TencentVideoPlayerPage");
  EXPECT_EQ(router.visiblePage().arguments.value("fileId"), VideoCourseCatalog::byId("talven-live")->previewFileId);
  EXPECT_EQ(router.visiblePage().arguments.value("title"), "系统集成项目管理工程师直播班试听");
  EXPECT_EQ(router.visiblePage().arguments.value("appId"), QString::fromUtf8(build::kVideoCloudAppId));
}

// The player's stand-in scripts: the HLS script is empty, the player one
// keeps its options (or throws, or is missing).
class VideoPlayerPageTest : public test::SharedWebViewWindowTest {
 protected:
  // The handler is installed after the base SetUp and reads playerScript at request time through
  // this, so a test can swap the script before it opens the player.
  void SetUp() override {
    test::SharedWebViewWindowTest::SetUp();
    files.setHandler([this](const test::StaticFileRequest& r) {
      const auto js = [](QByteArray body) {
        return test::StaticFileResponse{.status = 200, .body = std::move(body)}.withHeader("Content-Type",
                                                                                             "text/javascript");
      };
      // An empty playerScript skips this branch and matches no later one, so the request ends in
      // the 404 below. That is how a test makes the script go missing.
      if (r.target.endsWith("/tcplayer.v4.1.min.js") && !playerScript.isEmpty()) return js(playerScript);
      if (r.target.endsWith("/hls.min.0.13.2m.js")) return js("");
      if (r.target.endsWith("/tcplayer.css")) return test::StaticFileResponse{.status = 200, .body = ""};
      return test::StaticFileResponse{.status = 404, .body = "missing"};
    });
  }
  TencentVideoPlayerPageModel* play(const QString& fileId, const QString& title) {
    router.push(QStringLiteral("/videos/player"), QVariantMap{{"fileId", fileId}, {"title", title}});
    return topModel<TencentVideoPlayerPageModel>();
  }
  // Joins the status text and its class with a bar so one comparison covers both. "…|hidden" means
  // the text is still there but hidden, while a trailing bar with nothing after it means the class
  // is empty.
  QString status(TencentVideoPlayerPageModel* model) {
    return evaluate(model->webView(), QStringLiteral("document.getElementById('status').textContent + '|' + "
                                                     "document.getElementById('status').className"));
  }

  // Returns a plain object, so typeof gives "object" once the page stores it in window.player, and
  // leaves the options in window.__opts for the tests to read.
  QByteArray playerScript = "window.TCPlayer = function (id, opts) { window.__opts = opts; return { id: id }; };";
};

// What window.player is: the <video id="player"> element itself ("element")
// until a player object replaces it.
constexpr const char* kMadePlayer = "window.player instanceof HTMLElement ? 'element' : typeof window.player";

TEST_F(VideoPlayerPageTest, ThePlayerIsMadeWithItsOptions) {
  auto* model = play(QStringLiteral("5285890810000010001"), QStringLiteral("考试介绍与备考计划"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(settled(model));
  ASSERT_EQ(model->status(), "ready") << model->errorText().toStdString();
  ASSERT_NE(model->webView(), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return evaluate(model->webView(), kMadePlayer) == "object"; }, kWebLimit));
  // Compared as one string, so the order of the keys counts as well as their values:
  // JSON.stringify writes them in the order they were added.
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("JSON.stringify(window.__opts)")),
            QStringLiteral(R"({"fileID":"5285890810000010001","appID":"%1","autoplay":false,"preload":"none",)"
                           R"("hlsConfig":{"autoStartLoad":false},"playbackRates":[0.5,1,1.25,1.5,2],)"
                           R"("plugins":{"ContinuePlay":{"auto":true}}})")
                .arg(QString::fromUtf8(build::kVideoCloudAppId)));
  EXPECT_EQ(status(model), QStringLiteral("正在加载播放器...|hidden"));
  EXPECT_EQ(evaluate(model->webView(), "document.getElementById('player').getAttribute('preload')"), "none");

  router.pop();
  // The web view is released some time after the pop, hence the wait instead of a direct check.
  EXPECT_TRUE(test::waitUntil([] { return WindowsWebViewImpl::liveControllers() == 0; }, kWebLimit))
      << "leaving the player releases the web view";
}

TEST_F(VideoPlayerPageTest, TheStatusSaysWhenThePlayerNeverArrivesOrCannotBeMade) {
  const struct {
    const char* name;
    QByteArray script;
    const char* status;
  } cases[] = {
      {"no player script", "", "播放器加载失败，请检查网络后重试|"},
      {"a player that throws", "window.TCPlayer = function () { throw new Error('bad'); };", "视频暂时无法播放|"},
  };
  playerLoadTries = 3;
  for (const auto& c : cases) {
    playerScript = c.script;
    auto* model = play(QStringLiteral("1"), QStringLiteral("x"));
    ASSERT_TRUE(settled(model)) << c.name;
    // The page itself loads in both cases, so the model stays ready. The failure shows in the
    // document's own status element, not in the model's error text.
    ASSERT_EQ(model->status(), "ready") << c.name;
    EXPECT_TRUE(test::waitUntil([&] { return status(model) == QString::fromUtf8(c.status); }, kWebLimit))
        << c.name << ": " << status(model).toStdString();
    // Browsers expose an element with an id as a window property, so "element" proves that no
    // player object was ever stored over it.
    EXPECT_EQ(evaluate(model->webView(), kMadePlayer), "element") << c.name;
    router.pop();
    // The next pass starts after the old web view is gone, so its checks cannot meet a page made
    // with the previous script.
    ASSERT_TRUE(test::waitUntil([] { return WindowsWebViewImpl::liveControllers() == 0; }, kWebLimit));
  }
}

TEST_F(VideoPlayerPageTest, AFileIdThatLooksLikeMarkupReachesThePlayerAsText) {
  // Pasted raw into an inline script, the closing tag would end that script and start another. The
  // &amp; at the end would also change if the value were decoded as HTML on its way.
  const QString fileId = QStringLiteral("</script><script>document.title='owned'</script>&amp;");
  auto* model = play(fileId, QString());
  ASSERT_TRUE(settled(model));
  ASSERT_TRUE(test::waitUntil([&] { return evaluate(model->webView(), kMadePlayer) == "object"; }, kWebLimit));
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("window.__opts.fileID")), fileId);
  // A second script opened by the id would raise this count above 3, so it catches a break-out
  // even if the option still matched.
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("document.scripts.length")), "3");
}

TEST_F(VideoPlayerPageTest, WithoutAWebViewThePlayerSaysThisDeviceCannotPlay) {
  // Must be in place before the push, because opening the page is what asks for a web view. The
  // null controller stands for a device that has none.
  WindowsWebViewImpl::setFactory(
      [](QQmlEngine*) -> QCoro::Task<std::shared_ptr<WebViewController>> { co_return std::shared_ptr<WebViewController>{}; });
  // Pushed without arguments, so the title checked below is the page's default.
  router.push(QStringLiteral("/videos/player"));
  auto* model = topModel<TencentVideoPlayerPageModel>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->title(), "视频播放");
  ASSERT_TRUE(settled(model));
  EXPECT_EQ(model->status(), "error");
  EXPECT_EQ(model->errorText(), "当前设备暂不支持视频播放");
  auto* notice = test::findQuickItem(topPage(), "playerError");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
}

}  // namespace
