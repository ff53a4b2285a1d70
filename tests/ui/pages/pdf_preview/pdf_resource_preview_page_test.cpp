// The study-material preview: the model's rules without a screen, then the
// page in the running router on the real web engine, against the dev server's
// files and pages served here.
#include "ui/pages/pdf_preview/pdf_resource_preview_page_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "dev_server.h"
#include "support/shared_web_view_window.h"

using namespace pellbrook;

namespace {

// A model made without QML: it has no engine, so the web view cannot be made.
class PdfPreviewModelTest : public ::testing::Test {
 protected:
  // The web view registry is global to the process, so it is reset on both sides of a test; a
  // factory or controller left by one test would otherwise reach the next.
  void SetUp() override { WebViews::reset(); }
  void TearDown() override {
    WebViews::reset();
    container->dispose();
  }
  // Returns once the model has left "loading", whether it succeeded or not, so that callers can
  // check either outcome. The caller owns the model and, as a local of the test body, it is gone
  // before TearDown() disposes the container it uses.
  std::unique_ptr<PdfResourcePreviewPageModel> open(const QString& url, const QString& format) {
    auto model = std::make_unique<PdfResourcePreviewPageModel>(container, &router, QStringLiteral("资料"), url, format);
    EXPECT_TRUE(test::waitUntil([&] { return model->status() != QLatin1String("loading"); }));
    return model;
  }

  // Stands in for the system browser and records what it is asked to open. It is declared before
  // the container because the container's override is built from it.
  std::shared_ptr<test::RecordingOpener> opener = std::make_shared<test::RecordingOpener>();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(externalLinkOpenerProvider, std::static_pointer_cast<ExternalLinkOpener>(opener))});
  AppRouter router{buildRouteTable()};
};

// The address is checked before the format: even "image" with a .png path fails when the scheme is
// not a web one. The eighteen combinations all end in the same error, with no image source.
TEST_F(PdfPreviewModelTest, AddressesThatAreNotWebAddressesAreNotPreviewed) {
  for (const char* url : {"", "no-scheme/a.pdf", "file:///etc/passwd.png", "javascript:alert(1)", "ftp://h/a.pdf",
                          "data:image/png;base64,AAAA"}) {
    for (const char* format : {"image", "pdf", "html"}) {
      auto model = open(QString::fromUtf8(url), QString::fromUtf8(format));
      EXPECT_EQ(model->status(), "error") << url << " " << format;
      EXPECT_EQ(model->errorText(), "预览链接不可用") << url << " " << format;
      EXPECT_EQ(model->imageSource(), QUrl()) << url;
    }
  }
  // Rejected addresses must not have started a web view along the way.
  EXPECT_EQ(WebViews::liveControllers(), 0);
}

// The image format wins over the .PDF address, and the model is ready as soon as the address has
// been handed over as an image source.
TEST_F(PdfPreviewModelTest, AnImageGoesToTheViewerWithoutTheWebView) {
  int made = 0;
  // The factory exists here to be counted; it yields no controller, so a model that wrongly asked
  // for one would also end in an error.
  WebViews::setFactory([&made](QQmlEngine*, WebViewOptions) -> QCoro::Task<std::shared_ptr<WebViewController>> {
    ++made;
    co_return std::shared_ptr<WebViewController>{};
  });
  {
    auto model = open(QStringLiteral("https://h/a.PDF"), QStringLiteral("IMAGE"));
    EXPECT_TRUE(model->isImage());
    EXPECT_EQ(model->status(), "ready");
    EXPECT_EQ(model->imageSource(), QUrl(QStringLiteral("https://h/a.PDF")));
    EXPECT_EQ(model->webView(), nullptr);
  }
  // Checked after the model is gone, so a request made while it was closing would be counted too.
  EXPECT_EQ(made, 0) << "an image never asks for the web view";
}

TEST_F(PdfPreviewModelTest, WithoutAWebViewThePageSaysThisDeviceCannotPreview) {
  // A factory that yields a null controller plays a device without a web view. The message differs
  // from that of a failed load, because trying again would not help.
  WebViews::setFactory(
      [](QQmlEngine*, WebViewOptions) -> QCoro::Task<std::shared_ptr<WebViewController>> { co_return std::shared_ptr<WebViewController>{}; });
  for (const char* format : {"pdf", "html"}) {
    auto model = open(QStringLiteral("https://h/a"), QString::fromUtf8(format));
    EXPECT_EQ(model->status(), "error");
    EXPECT_EQ(model->errorText(), "当前设备暂不支持资料预览");
    // The headline is the same for a PDF and for an HTML page.
    EXPECT_EQ(model->headline(), "PDF 预览不可用");
    EXPECT_EQ(model->browserButtonText(), "用系统浏览器打开");
  }
}

// Three models share one recording opener: one whose address opens, one the system refuses and one
// whose address is not for the web. The first two fail to preview too, as no engine is there, and
// the browser button still works for them.
TEST_F(PdfPreviewModelTest, TheSystemBrowserGetsOnlyWebAddresses) {
  // Declared before the models because their signal handlers hold a reference to it.
  std::vector<std::tuple<QString, PageModel::MessageKind, int>> messages;
  auto model = open(QStringLiteral("https://h/a.pdf"), QStringLiteral("pdf"));
  QObject::connect(model.get(), &PageModel::message, [&](const QString& text, PageModel::MessageKind kind, int ms) {
    messages.emplace_back(text, kind, ms);
  });
  model->openInSystemBrowser();
  // The second call must open the address again, not be swallowed as already done.
  model->openInSystemBrowser();
  EXPECT_EQ(opener->opened, (QList<QUrl>{QUrl("https://h/a.pdf"), QUrl("https://h/a.pdf")}));
  EXPECT_TRUE(model->openedExternally());
  // Opening outside changes the headline and the button text but does not turn the preview itself
  // into a success.
  EXPECT_EQ(model->status(), "error") << "the page stays in its failed state";
  EXPECT_EQ(model->headline(), "已打开系统浏览器");
  EXPECT_EQ(model->browserButtonText(), "再次打开 PDF");
  EXPECT_TRUE(messages.empty());

  opener->works = false;
  // A new model is needed, since the first one has already been marked as opened externally.
  auto refused = open(QStringLiteral("https://h/b.pdf"), QStringLiteral("pdf"));
  QObject::connect(refused.get(), &PageModel::message, [&](const QString& text, PageModel::MessageKind kind, int ms) {
    messages.emplace_back(text, kind, ms);
  });
  refused->openInSystemBrowser();
  // The opener works again before the next model is tried, so the failure that follows can come
  // from the address alone.
  opener->works = true;
  auto unusable = open(QStringLiteral("file:///etc/passwd"), QStringLiteral("pdf"));
  QObject::connect(unusable.get(), &PageModel::message, [&](const QString& text, PageModel::MessageKind kind, int ms) {
    messages.emplace_back(text, kind, ms);
  });
  unusable->openInSystemBrowser();
  // Two openings of the first address and the refused one make three; the recorder notes an
  // attempt even when it reports failure.
  EXPECT_EQ(opener->opened.size(), 3) << "the file address never reaches the system";
  ASSERT_EQ(messages.size(), 2u);
  // A refusal by the system and an unusable address give the same failure message, shown for the
  // same time.
  for (const auto& [text, kind, ms] : messages) {
    EXPECT_EQ(text, "无法打开系统浏览器，请返回后点击下载。");
    EXPECT_EQ(kind, PageModel::MessageKind::Failure);
    EXPECT_EQ(ms, 4000);
  }
  EXPECT_FALSE(refused->openedExternally());
  EXPECT_EQ(unusable->errorText(), "预览链接不可用");
}

// The page on screen: the dev server's sample files and a page served here.
class PdfPreviewPageTest : public test::SharedWebViewWindowTest {
 protected:
  // Starts the dev server after the shared window and router are up. Port 0 asks for a free port,
  // so runs side by side do not collide, and baseUrl() has to be read after the start.
  void SetUp() override {
    test::SharedWebViewWindowTest::SetUp();
    devserver::DevServer::Options options;
    options.port = 0;
    options.dataDir = dataDir.path();
    options.log = [](const QString&) {};
    devServer = std::make_unique<devserver::DevServer>(options);
    QString error;
    ASSERT_TRUE(devServer->start(&error)) << error.toStdString();
  }
  QString devFile(const char* name) const {
    return devServer->baseUrl() + QStringLiteral("/files/pdf-resources/") + QString::fromLatin1(name);
  }
  // Opens the page through the router, as the app does, and returns the model of the page now on
  // top. The pointer is borrowed, and the tests make no use of it after router.pop().
  PdfResourcePreviewPageModel* preview(const QString& title, const QString& url, const QString& format) {
    router.push(QStringLiteral("/pdf-resources/preview"),
                QVariantMap{{"title", title}, {"url", url}, {"format", format}});
    return topModel<PdfResourcePreviewPageModel>();
  }

  // Declared before the server that writes into it, so the server is destroyed first, while the
  // directory still exists.
  QTemporaryDir dataDir;
  std::unique_ptr<devserver::DevServer> devServer;
};

// Follows a PDF from the route to the drawn pixels, then checks that closing the page gives the
// web view back.
TEST_F(PdfPreviewPageTest, APdfRendersInTheEnginesViewerAndClosingReleasesTheWebView) {
  auto* model = preview(QStringLiteral("真题 & 解析"), devFile("sample.pdf"), QStringLiteral("pdf"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(settled(model));
  ASSERT_EQ(model->status(), "ready") << model->errorText().toStdString();
  ASSERT_NE(model->webView(), nullptr);
  // The web view must sit inside the page's own item tree, or it would not be shown and laid out
  // with it.
  EXPECT_TRUE(topPage()->isAncestorOf(model->webView()));
  // The text read from the document has a plain "&" again, so the title was escaped exactly once.
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("document.querySelector('.bar').textContent")),
            QStringLiteral("真题 & 解析"));
  // Reading the attribute gives the address as it was written into the frame, with the viewer
  // options at its end.
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("document.querySelector('iframe').getAttribute('src')")),
            devFile("sample.pdf") + QStringLiteral("#toolbar=1&navpanes=0"));
  // Results come back as text, hence the comparison with the word "false".
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("document.scrollingElement.scrollHeight > window.innerHeight")),
            QStringLiteral("false"))
      << "the frame fits its page: no scroll bar beside the viewer";
  // The viewer's own side colour shows only when it draws the PDF.
  EXPECT_TRUE(showsColour(QColor(50, 54, 57))) << "the PDF viewer was not drawn";
  EXPECT_EQ(WebViews::liveControllers(), 1);

  router.pop();
  // The release is not immediate, so the count is waited for rather than read once.
  EXPECT_TRUE(test::waitUntil([] { return WebViews::liveControllers() == 0; }, kWebLimit));
}

TEST_F(PdfPreviewPageTest, AnHtmlAddressLoadsDirectly) {
  auto* model = preview(QStringLiteral("备考指南"), devFile("guide.html"), QStringLiteral("html"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(settled(model));
  ASSERT_EQ(model->status(), "ready") << model->errorText().toStdString();
  // The view's own address is the guide itself; a PDF is instead loaded inside the frame page.
  EXPECT_EQ(model->webView()->property("url").toUrl(), QUrl(devFile("guide.html")));
  EXPECT_EQ(evaluate(model->webView(), QStringLiteral("document.querySelector('h1').textContent")),
            QStringLiteral("备考指南"));
}

// For images the work is split: the model hands over an address and the viewer item loads it. That
// is why a broken image leaves the model "ready" and the notice belongs to the viewer.
TEST_F(PdfPreviewPageTest, AnImageShowsInTheViewerAndABrokenOneSaysSoWithoutTheWebView) {
  auto* model = preview(QStringLiteral("思维导图"), devFile("cover.png"), QStringLiteral("image"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(settled(model));
  auto* viewer = test::findQuickItem(topPage(), "previewImage");
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  ASSERT_TRUE(test::waitUntil([&] { return viewer->property("status").toInt() == 1; }, kWebLimit))  // Image.Ready
      << viewer->property("status").toInt();
  EXPECT_EQ(model->webView(), nullptr);

  // The format says image, the address names a PDF that is not one: the viewer's notice, the page stays up.
  files.setHandler([](const test::StaticFileRequest&) { return test::StaticFileResponse{.status = 404, .body = "no"}; });
  auto* broken = preview(QStringLiteral("坏图"), url("/x.pdf"), QStringLiteral("IMAGE"));
  ASSERT_TRUE(settled(broken));
  EXPECT_EQ(broken->status(), "ready");
  // Looked up again because the second preview is a new page on top, with a viewer of its own.
  auto* brokenViewer = test::findQuickItem(topPage(), "previewImage");
  ASSERT_TRUE(test::waitUntil([&] { return brokenViewer->property("status").toInt() == 3; }, kWebLimit));  // Error
  auto* notice = test::findQuickItem(brokenViewer, "imageViewerError");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(brokenViewer->property("errorText").toString(), "缩略图加载失败，请返回后重试。");
  EXPECT_EQ(WebViews::liveControllers(), 0) << "no image touched the web view";
  EXPECT_EQ(WebViews::controller(), nullptr);
}

TEST_F(PdfPreviewPageTest, AFailedLoadShowsTheFriendlyErrorAndTheBrowserButton) {
  // A port where nothing listens.
  quint16 port = 0;
  {
    // The probe is there to be given a free port. It closes at the end of this block, before the
    // page is opened, so the connection is refused.
    test::StaticFileServer probe;
    ASSERT_TRUE(probe.listen());
    port = probe.port();
  }
  auto* model = preview(QStringLiteral("指南"), QStringLiteral("http://127.0.0.1:%1/guide.html").arg(port),
                        QStringLiteral("html"));
  ASSERT_TRUE(settled(model));
  EXPECT_EQ(model->status(), "error");
  // A load that fails gets the message that invites another try, not the one about the device.
  EXPECT_EQ(model->errorText(), "预览加载失败，请稍后重试");
  auto* errorColumn = test::findQuickItem(topPage(), "previewError");
  ASSERT_NE(errorColumn, nullptr);
  EXPECT_TRUE(errorColumn->isVisible());
  // The failed page still offers the way out through the browser, and the opener is reached once.
  model->openInSystemBrowser();
  EXPECT_EQ(model->headline(), "已打开系统浏览器");
  ASSERT_EQ(opener->opened.size(), 1);

  // A web view was made before the load failed, so closing the page has something to release here
  // as well.
  router.pop();
  EXPECT_TRUE(test::waitUntil([] { return WebViews::liveControllers() == 0; }, kWebLimit))
      << "a failed start releases its web view too";
}

}  // namespace
