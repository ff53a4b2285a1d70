/*
 * Checks the form for a new feature request: its validation order, field limits, trimming and what
 * happens after the server accepts or refuses. The fixture supplies the scripted server and the
 * signed-in user, while the router shows whether the form closed, stayed or gave way to the login
 * page. Messages from the model are collected in a list that the tests compare whole, so an extra
 * message fails them too.
 */
#include "ui/pages/feature_requests/create_feature_request_page_model.h"

#include <gtest/gtest.h>

#include "support/feature_request_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {
namespace {

class CreateFormTest : public test::FeatureRequestFixture {
 protected:
  // The list page goes beneath the form, so closing the form after a successful submit has
  // /requests to return to. Passing the model as connection context ends the connection with the
  // model.
  std::unique_ptr<CreateFeatureRequestPageModel> openForm() {
    router.go(QStringLiteral("/requests"));
    router.push(QStringLiteral("/feature-request/create"));
    auto vm = std::make_unique<CreateFeatureRequestPageModel>(container, &router);
    QObject::connect(vm.get(), &PageModel::message, vm.get(),
                     [this](const QString& text, PageModel::MessageKind) { messages << text; });
    return vm;
  }

  AppRouter router{buildRouteTable()};
  QStringList messages;
};

using Caller = test::FeatureRequestFixture::Caller;

// One submit attempt: who is signed in, what is typed, then the single message expected and the
// route the user ends on.
struct CheckCase {
  const char* what;
  Caller caller;
  const char* title;
  const char* description;
  const char* message;
  const char* location;
};

TEST_F(CreateFormTest, TheChecksRunInOrderAndSendNothing) {
  // Sign-in is checked first, then the title, then the description. With nobody signed in and
  // nothing filled the login message wins; with both fields blank the title is named. Text made of
  // spaces or line breaks counts as blank.
  const std::vector<CheckCase> cases{
      {"nobody signed in, all filled", Caller::nobody, "夜间模式", "晚上太亮", "请先登录", "/login"},
      {"a guest, all filled", Caller::guest, "夜间模式", "晚上太亮", "请先登录", "/login"},
      {"nobody signed in, nothing filled", Caller::nobody, "", "", "请先登录", "/login"},
      {"a title of spaces", Caller::member, "   ", "晚上太亮", "请输入需求标题", "/feature-request/create"},
      {"no title, no description", Caller::member, "", "", "请输入需求标题", "/feature-request/create"},
      {"a title without description", Caller::member, "夜间模式", " \n ", "请输入需求描述", "/feature-request/create"},
  };
  for (const CheckCase& c : cases) {
    // Drops the user cached from the previous case, so that restoreUser takes effect for this one.
    container->invalidate(currentUserProvider);
    restoreUser(c.caller);
    messages.clear();
    auto vm = openForm();
    vm->setTitle(QString::fromUtf8(c.title));
    vm->setDescription(QString::fromUtf8(c.description));
    vm->submit();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.what;
    EXPECT_EQ(router.location(), QString::fromUtf8(c.location)) << c.what;
    EXPECT_FALSE(vm->submitting()) << c.what;
  }
  // Counted after the loop, so it covers all six attempts.
  EXPECT_EQ(server->requestCount(kCreate), 0);
}

TEST_F(CreateFormTest, FieldsStopAtTheirLimitsAndCountWhatIsTyped) {
  auto vm = openForm();
  struct Case {
    std::function<void(const QString&)> set;
    std::function<QString()> get;
    std::function<QString()> counter;
    int limit;
  };
  // The lambdas hold this plain pointer, which stays valid because vm outlives the table.
  CreateFeatureRequestPageModel* m = vm.get();
  const std::vector<Case> cases{
      {[m](const QString& t) { m->setTitle(t); }, [m] { return m->title(); }, [m] { return m->titleCounter(); }, 100},
      {[m](const QString& t) { m->setDescription(t); }, [m] { return m->description(); },
       [m] { return m->descriptionCounter(); }, 1000},
      {[m](const QString& t) { m->setTags(t); }, [m] { return m->tags(); }, [m] { return m->tagsCounter(); }, 50},
  };
  for (const Case& c : cases) {
    c.set(QString(c.limit, QChar(u'需')));
    EXPECT_EQ(c.get().size(), c.limit);
    // arg replaces both %1 marks, giving 100/100 for the title.
    EXPECT_EQ(c.counter(), QStringLiteral("%1/%1").arg(c.limit));
    // One character too many is cut, not counted: 101 typed into the title leaves 100.
    c.set(QString(c.limit + 1, QChar(u'求')));
    EXPECT_EQ(c.get().size(), c.limit);
    c.set(QStringLiteral("ab"));
    EXPECT_EQ(c.counter(), QStringLiteral("2/%1").arg(c.limit));
  }
}

TEST_F(CreateFormTest, ASentRequestIsTrimmedAndClosesTheForm) {
  restoreUser(true);
  auto vm = openForm();
  vm->setTitle(QStringLiteral("  夜间模式 "));
  vm->setDescription(QStringLiteral("\n晚上刷题太亮  "));
  vm->setTags(QStringLiteral(" 界面, 优化 "));
  vm->submit();
  // Set before submit returns, which is what lets the second press below be ignored.
  EXPECT_TRUE(vm->submitting());
  vm->submit();  // a second press while it is sent
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("提交成功，审核通过后将显示在需求墙")});
  EXPECT_EQ(router.location(), QStringLiteral("/requests"));
  ASSERT_EQ(server->requestCount(kCreate), 1);
  const Json body = server->requests(kCreate).front().body;
  // The whole body is compared, so an additional field would fail. Trimming touches the ends only:
  // the space after the comma in the tags stays.
  EXPECT_EQ(body, (Json{{"Title", "夜间模式"}, {"Description", "晚上刷题太亮"}, {"Tags", "界面, 优化"}}));
}

// After a refusal the form stays open with its text and submitting is false again, so the user can
// correct it and send it once more. The server's reason follows the fixed prefix.
TEST_F(CreateFormTest, ARefusedRequestKeepsEveryField) {
  restoreUser(true);
  createRefusal = QStringLiteral("标题重复");
  auto vm = openForm();
  vm->setTitle(QStringLiteral("夜间模式"));
  vm->setDescription(QStringLiteral("晚上太亮"));
  vm->setTags(QStringLiteral("界面"));
  vm->submit();
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("提交失败: 标题重复")});
  EXPECT_EQ(router.location(), QStringLiteral("/feature-request/create"));
  EXPECT_EQ(vm->title(), QStringLiteral("夜间模式"));
  EXPECT_EQ(vm->description(), QStringLiteral("晚上太亮"));
  EXPECT_EQ(vm->tags(), QStringLiteral("界面"));
  EXPECT_FALSE(vm->submitting());
}

}  // namespace
}  // namespace pellbrook
