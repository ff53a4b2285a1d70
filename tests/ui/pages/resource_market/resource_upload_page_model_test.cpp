/*
 * Checks the upload form's rules, how the picked screenshot is made ready, and what a sent,
 * refused or late upload does to the page, the router and the list of own uploads. The fixture's
 * server handler records each POST in received and answers it from uploadRefusal and
 * uploadDelayMs, which a test sets before it submits. openForm() puts the upload page above /help
 * and fill() enters values that pass the checks, so a test that sends calls them in that order.
 * Picture work and sending end after the call that starts them, so tests wait for an effect such
 * as the router's location.
 */
#include "ui/pages/resource_market/resource_upload_page_model.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "api_server_kit/multipart_form.h"
#include "support/resource_market_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class ResourceUploadPageTest : public test::ResourceMarketFixture {
 protected:
  void SetUp() override {
    ResourceMarketFixture::SetUp();
    // The refusal and the delay are read anew at each request, so a test can change the answer
    // between two submits. The request is recorded before the answer is chosen, so a refused
    // upload counts in received too.
    server->on("POST", kList, [this](const RecordedRequest& r) {
      received.push_back(r);
      if (!uploadRefusal.isEmpty()) return ScriptedReply::refuse(uploadRefusal).delayed(uploadDelayMs);
      return ScriptedReply::ok(Json{{"id", "new"}}).delayed(uploadDelayMs);
    });
    // The picker's fake: a picture larger than the upload takes, with transparency.
    QImage picture(2400, 1200, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be filled. JPEG has no alpha channel,
    // so a transparent picture takes the model through a real conversion.
    picture.fill(Qt::transparent);
    fixturePng = pictures.filePath(QStringLiteral("截图.png"));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // picture.
    ASSERT_TRUE(picture.save(fixturePng, "PNG"));
  }

  // Going to /help first and pushing the form on top leaves a page underneath. When the form
  // closes, the location becomes /help, which is how the tests see it close.
  std::unique_ptr<ResourceUploadPageModel> openForm() {
    router.go(QStringLiteral("/help"));
    router.push(QStringLiteral("/resource_upload"));
    auto vm = std::make_unique<ResourceUploadPageModel>(container, &router);
    // With the model as context object the connection ends when the model is destroyed, while
    // messages stays readable in the fixture.
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    ResourceUploadPageModel* m = vm.get();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
    // return the model.
    EXPECT_TRUE(test::waitUntil([m] { return m->ready() && !m->categoriesLoading(); }));
    return vm;
  }
  // The ASSERT makes this a void method and leaves only pick() on failure; the calling test goes
  // on.
  void pick(ResourceUploadPageModel& vm, const QUrl& file) {
    vm.screenshotPicked(file);
    ASSERT_TRUE(test::waitUntil([&] { return !vm.preparingScreenshot(); }));
  }
  // Title, address and price carry blanks on purpose: the fields keep them, and the sent form does
  // not. The price " 031 " goes out as "031", with its leading zero.
  void fill(ResourceUploadPageModel& vm) {
    vm.setTitle(QStringLiteral("  系统架构论文范文  "));
    vm.setCloudDisk(QStringLiteral(" https://pan.example/s/up 提取码 ab12 "));
    vm.setPrice(QStringLiteral(" 031 "));
    vm.chooseCategory(QStringLiteral("8"), QStringLiteral("学习资料"));
    vm.setIntroduction(QStringLiteral("二十篇范文，逐篇点评"));
    pick(vm, QUrl::fromLocalFile(fixturePng));
  }

  QTemporaryDir pictures;
  QString fixturePng;
  QStringList messages;
  std::vector<RecordedRequest> received;
  // Empty means the server accepts; any other text is sent back as the reason for the refusal.
  QString uploadRefusal;
  int uploadDelayMs = 0;
};

TEST_F(ResourceUploadPageTest, TheRulesRunInOrderAndOnlyTheFirstFailureIsSaid) {
  // Title and introduction are exactly six characters long, so the unchanged form also proves that
  // the lower bound passes.
  const ResourceUploadForm good{QStringLiteral("六个字的标题"), QStringLiteral("pan/1"), QStringLiteral("30"),
                                QStringLiteral("六个字的介绍"), QStringLiteral("8"), true};
  struct Case {
    const char* what;
    std::function<void(ResourceUploadForm&)> change;
    const char* message;  // "": passes
  };
  // Each row spoils the good form and names the one message expected. The empty form breaks
  // several rules and must report the title, which is checked first. For the price, "-5" gets the
  // message for negative numbers, while "-1.5" and "+5" already fail as not being numbers.
  const std::vector<Case> cases{
      {"all good", [](auto&) {}, ""},
      {"everything empty", [](auto& f) { f = ResourceUploadForm{}; }, "标题只能6-30位"},
      {"a title of 5", [](auto& f) { f.title = QStringLiteral("五个字标题"); }, "标题只能6-30位"},
      {"blanks around a title of 5", [](auto& f) { f.title = QStringLiteral("  五个字标题  "); }, "标题只能6-30位"},
      {"a title of 30", [](auto& f) { f.title = QString(30, QChar(u'题')); }, ""},
      {"a title of 31", [](auto& f) { f.title = QString(31, QChar(u'题')); }, "标题只能6-30位"},
      {"no cloud disk", [](auto& f) { f.cloudDisk = QStringLiteral("   "); }, "云盘分享地址不能为空"},
      {"a blank price", [](auto& f) { f.price = QStringLiteral("  "); }, "金币不能为空"},
      {"letters for a price", [](auto& f) { f.price = QStringLiteral("abc"); }, "金币只能为数字"},
      {"a fraction", [](auto& f) { f.price = QStringLiteral("1.5"); }, "金币只能为数字"},
      {"zero", [](auto& f) { f.price = QStringLiteral("0"); }, ""},
      {"a negative price", [](auto& f) { f.price = QStringLiteral("-5"); }, "金币不能为负数"},
      {"a plus sign", [](auto& f) { f.price = QStringLiteral("+5"); }, "金币只能为数字"},
      {"hex", [](auto& f) { f.price = QStringLiteral("0x1F"); }, "金币只能为数字"},
      {"signed hex", [](auto& f) { f.price = QStringLiteral("+0x1f"); }, "金币只能为数字"},
      {"a negative fraction", [](auto& f) { f.price = QStringLiteral("-1.5"); }, "金币只能为数字"},
      {"0x alone", [](auto& f) { f.price = QStringLiteral("0x"); }, "金币只能为数字"},
      {"no category", [](auto& f) { f.categoryId.clear(); }, "分类不能为空"},
      {"no screenshot", [](auto& f) { f.hasScreenshot = false; }, "截图不能为空"},
      {"an introduction of 201", [](auto& f) { f.introduction = QString(201, QChar(u'介')); }, "介绍只能6-200位"},
      {"an introduction of 200", [](auto& f) { f.introduction = QString(200, QChar(u'介')); }, ""},
      {"an introduction of 5", [](auto& f) { f.introduction = QStringLiteral("五个字介绍"); }, "介绍只能6-200位"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps one change from leaking into the next.
    ResourceUploadForm form = good;
    c.change(form);
    EXPECT_EQ(ResourceUploadPageModel::firstFailure(form), QString::fromUtf8(c.message)) << c.what;
  }
}

TEST_F(ResourceUploadPageTest, AFailedCheckIsSaidAndSendsNothing) {
  auto vm = openForm();
  // Nothing was entered, so the title rule fails first. The message is there when submit()
  // returns, hence no wait.
  vm->submit();
  EXPECT_EQ(messages, QStringList{QStringLiteral("标题只能6-30位")});
  EXPECT_FALSE(vm->submitting());
  EXPECT_TRUE(received.empty());
}

TEST_F(ResourceUploadPageTest, ThePickedPictureIsSentAsAJpegWithinBoundsAndACancelKeepsIt) {
  auto vm = openForm();
  pick(*vm, QUrl::fromLocalFile(fixturePng));
  const QUrl first = vm->screenshotUrl();
  ASSERT_TRUE(first.isLocalFile());
  QImageReader reader(first.toLocalFile());
  EXPECT_EQ(reader.format(), QByteArray("jpeg"));
  // The 2400 by 1200 picture is scaled to a longer side of 1024 with its shape kept: 1200 * 1024 /
  // 2400 = 512.
  EXPECT_EQ(reader.size(), QSize(1024, 512));
  vm->screenshotPicked(QUrl());  // cancelled
  EXPECT_EQ(vm->screenshotUrl(), first);

  pick(*vm, QUrl::fromLocalFile(pictures.filePath(QStringLiteral("missing.png"))));
  EXPECT_EQ(messages.last(), QStringLiteral("图片无法读取"));
  EXPECT_EQ(vm->screenshotUrl(), first) << "an unreadable pick keeps the earlier picture";

  // The path is copied first, since the model that knows it is gone after reset(). The file is
  // looked for right away, so it must be removed during destruction.
  const QString file = first.toLocalFile();
  vm.reset();
  EXPECT_FALSE(QFile::exists(file)) << "the prepared picture goes with the page";
}

TEST_F(ResourceUploadPageTest, ASentFormClosesThePageAndMyUploadsLoadsAgain) {
  auto vm = openForm();
  // The list has to be loaded before the upload. Otherwise its first load could already bring the
  // new row, and the test would pass without any refresh.
  ASSERT_TRUE(test::waitUntil([&] { return container->read(uploadedResourcesProvider).hasData(); }));
  fill(*vm);
  uploaded.push_back(resource(QStringLiteral("new"), 31, true));
  vm->submit();
  EXPECT_TRUE(vm->submitting());
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == QLatin1String("/help"); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("提交成功！")});
  ASSERT_EQ(received.size(), 1u);
  const auto form = apiserver::parseMultipartForm(received.front());
  ASSERT_TRUE(form);
  const auto text = [&](const char* name) {
    const apiserver::FormPart* part = apiserver::findFormPart(*form, QString::fromLatin1(name));
    return part ? part->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(text("title"), QStringLiteral("系统架构论文范文"));
  EXPECT_EQ(text("showContent"), QStringLiteral("二十篇范文，逐篇点评"));
  EXPECT_EQ(text("price"), QStringLiteral("031")) << "the price goes as typed";
  EXPECT_EQ(text("classId"), QStringLiteral("8"));
  EXPECT_EQ(text("yunPath"), QStringLiteral("https://pan.example/s/up 提取码 ab12"));
  const apiserver::FormPart* shot = apiserver::findFormPart(*form, QStringLiteral("file"));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->fileName, QStringLiteral("image.jpg"));
  EXPECT_TRUE(shot->bytes.startsWith("\xff\xd8")) << "a JPEG";
  // The page may close before the list has loaded again, so the new row needs a wait of its own.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto list = container->read(uploadedResourcesProvider);
    return list.hasData() && list.value().size() == 1;
  }));
}

TEST_F(ResourceUploadPageTest, AnUploadThatEndsAfterThePageClosedStillRefreshesMyUploads) {
  auto vm = openForm();
  ASSERT_TRUE(test::waitUntil([&] { return container->read(uploadedResourcesProvider).hasData(); }));
  fill(*vm);
  // The delay keeps the answer outstanding while the model is destroyed and the page popped below.
  uploadDelayMs = 200;
  uploaded.push_back(resource(QStringLiteral("late"), 5, true));
  vm->submit();
  vm.reset();  // the user went back meanwhile
  router.pop();
  ASSERT_TRUE(test::waitUntil([&] {
    const auto list = container->read(uploadedResourcesProvider);
    return list.hasData() && list.value().size() == 1;
  }));
  EXPECT_TRUE(messages.isEmpty());
  // The late success must not close a page again: the user has left already, and /help has to
  // stay.
  EXPECT_EQ(router.location(), QStringLiteral("/help"));
}

TEST_F(ResourceUploadPageTest, ARefusedUploadKeepsEveryInputAndCanBeSentAgain) {
  auto vm = openForm();
  fill(*vm);
  uploadRefusal = QStringLiteral("云盘地址无效");
  vm->submit();
  ASSERT_TRUE(test::waitUntil([&] { return !vm->submitting(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("云盘地址无效")});
  EXPECT_EQ(router.location(), QStringLiteral("/resource_upload"));
  // The title still has its blanks, so trimming applies to what is sent and not to the field.
  EXPECT_EQ(vm->title(), QStringLiteral("  系统架构论文范文  "));
  EXPECT_EQ(vm->categoryId(), QStringLiteral("8"));
  EXPECT_FALSE(vm->screenshotUrl().isEmpty());
  uploadRefusal.clear();
  vm->submit();
  ASSERT_TRUE(test::waitUntil([&] { return router.location() == QLatin1String("/help"); }));
  ASSERT_EQ(received.size(), 2u);
  // Both attempts are in received, the refused one first. Equal text parts show that the refusal
  // changed nothing in the form.
  for (const char* name : {"title", "price", "classId", "yunPath", "showContent"}) {
    const auto first = apiserver::parseMultipartForm(received[0]);
    const auto second = apiserver::parseMultipartForm(received[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(apiserver::findFormPart(*second, QString::fromLatin1(name))->text(),
              apiserver::findFormPart(*first, QString::fromLatin1(name))->text())
        << name << ": the same form goes again";
  }
}

}  // namespace
}  // namespace pellbrook
