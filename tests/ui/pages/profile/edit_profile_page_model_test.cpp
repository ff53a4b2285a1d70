/*
 * Drives the form model of the edit page against a scripted server: a test signs in, opens the
 * page, types a nickname and submits it. An accepted PUT writes the name into userJson, which
 * stands for the server's record of the user, while a refusal leaves that record alone. The checks
 * then compare what was sent, what the page tells and what the signed-in user holds.
 */
#include "ui/pages/profile/edit_profile_page_model.h"

#include <gtest/gtest.h>

#include "support/account_page_fixture.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

class EditProfilePageTest : public test::AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    // The handler looks at refusal on each request, so a test can set it at any time before it
    // submits.
    server->on("PUT", "/v1/auth/user", [this](const RecordedRequest& request) {
      if (refusal) return ScriptedReply::refuse(*refusal);
      userJson["nickname"] = request.body["NickName"];
      return ScriptedReply::ok();
    });
  }

  // A model of the page as opened, once it has taken the user's fields.
  std::unique_ptr<EditProfilePageModel> openPage() {
    auto model = std::make_unique<EditProfilePageModel>(container, router.get());
    record(*model);
    model->componentComplete();
    // Waiting for the stored nickname keeps a test from typing before the user's fields have
    // arrived. What the page should show must therefore be in userJson before this call.
    EXPECT_TRUE(test::waitUntil([&] { return model->nickname() == userJson["nickname"].get<std::string>().c_str(); }));
    return model;
  }

  std::optional<QString> refusal;
};

TEST_F(EditProfilePageTest, TheNicknameRuleAndWhatIsSent) {
  signIn();
  struct Case {
    const char* what;
    QString typed;
    QString error;
    QString sent;  // "" = nothing sent
  };
  // Twenty is the upper limit and counts after trimming: with a blank at each end the text is 22
  // long and still accepted, while twenty plus "x" makes 21 and is refused.
  const QString twenty = QString(20, QChar(u'青'));
  const std::vector<Case> cases = {
      {"one character", "a", "昵称只能2-20位", ""},
      {"blanks around one character", "  a  ", "昵称只能2-20位", ""},
      {"only blanks", "   ", "请输入昵称", ""},
      {"empty", "", "请输入昵称", ""},
      {"twenty-one characters", twenty + "x", "昵称只能2-20位", ""},
      {"twenty characters, sent trimmed", " " + twenty + " ", "", twenty},
      {"two characters", "小明", "", "小明"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->clearRequests();
    messages.clear();
    // The result is taken at the opening and awaited only after the save, which closes the page
    // with true.
    auto result = open("/edit_profile");
    // Each accepted name stays in userJson for the next case, so the last one opens with the
    // twenty characters saved just before it.
    auto model = openPage();
    model->setNickname(c.typed);
    test::waitFor(model->submitForm());
    EXPECT_EQ(model->nicknameError(), c.error);
    const auto puts = server->requests("/v1/auth/user");
    int sent = 0;
    for (const auto& request : puts) {
      // Only a PUT is a save; a request with another method on this path must not count as one.
      if (request.method != "PUT") continue;
      ++sent;
      EXPECT_EQ(request.body, (Json{{"NickName", c.sent.toStdString()}}));
    }
    EXPECT_EQ(sent, c.sent.isEmpty() ? 0 : 1);
    // A rejected name leaves the page open, so it is popped here before the next case.
    if (c.sent.isEmpty()) {
      router->pop();
      continue;
    }
    EXPECT_EQ(test::waitFor(std::move(result)), QVariant(true));
    EXPECT_EQ(messages, QStringList{"用户信息修改成功"});
    // The signed-in user was read again and holds the new name.
    EXPECT_EQ(container->read(currentUserProvider)->state()->nickname, c.sent);
  }
}

TEST_F(EditProfilePageTest, AGuestIsShownWithItsDeviceAccount) {
  struct Case {
    const char* mobile;
    bool guest;
    QString label;
    QString hint;
  };
  // Only the prefix makes a guest: "13800000000guest_" has the same letters at its end and still
  // counts as a phone account, as does an empty mobile.
  const std::vector<Case> cases = {
      {"guest_4f2a9c", true, "设备账号", "游客设备标识"},
      {"13800000000", false, "手机号", "尚未设置登录手机号"},
      {"", false, "手机号", "尚未设置登录手机号"},
      {"13800000000guest_", false, "手机号", "尚未设置登录手机号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mobile);
    userJson["mobile"] = c.mobile;
    // Each case needs a user read afresh from the changed userJson, so the old container goes and
    // a new one gets the same overrides before signing in.
    container->dispose();
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        authApiServiceProvider.overrideWith([this](state::Ref&) { return std::make_shared<AuthApiService>(*client); }),
        currentUserWithoutAnalytics()});
    signIn();
    auto model = openPage();
    EXPECT_EQ(model->account(), c.mobile);
    EXPECT_EQ(model->guestAccount(), c.guest);
    EXPECT_EQ(model->accountLabel(), c.label);
    EXPECT_EQ(model->accountHint(), c.hint);
  }
}

TEST_F(EditProfilePageTest, ARefusalIsToldAndThePageStays) {
  signIn();
  refusal = QStringLiteral("昵称包含敏感词");
  router->push("/edit_profile");
  auto model = openPage();
  model->setNickname("新名字");
  test::waitFor(model->submitForm());
  EXPECT_EQ(messages, QStringList{"昵称包含敏感词"});
  EXPECT_EQ(router->path(), "/edit_profile");
  EXPECT_FALSE(model->submitting());
  EXPECT_EQ(model->nickname(), "新名字");
  // The typed name lives in the form alone; the session keeps the old one until a save is
  // accepted.
  EXPECT_EQ(container->read(currentUserProvider)->state()->nickname, "小青");
}

TEST_F(EditProfilePageTest, BothRoutesShowThePage) {
  for (const char* location : {"/edit_profile", "/profile/edit_profile"}) {
    router->go(location);
    EXPECT_EQ(router->visiblePage().page, "EditProfilePage") << location;
  }
}

}  // namespace
}  // namespace pellbrook
