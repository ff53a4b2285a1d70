// The account pages as the router shows them: each route builds its page (not
// the placeholder), and the page shows its model's fields and rule messages.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "support/router_view_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/settings/change_password_page_model.h"

namespace pellbrook {
namespace {

class AccountPagesViewTest : public test::RouterViewFixture {
 protected:
  AccountPagesViewTest() : RouterViewFixture(QStringLiteral("/")) {}
};

TEST_F(AccountPagesViewTest, EachRouteShowsItsPage) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/settings/change_password", "changePasswordPage"}, {"/settings/change_phone", "changePhonePage"},
      {"/edit_profile", "editProfilePage"},                {"/account_deletion", "accountDeletionPage"},
      {"/bind-phone", "bindPhonePage"},
  };
  for (const auto& [location, objectName] : cases) {
    router.go(location);
    // The assertion ends the test at the first route that does not show its page, and names that
    // route.
    ASSERT_TRUE(test::waitUntil([&] { return loaded() && loaded()->objectName() == objectName; })) << location;
  }
}

// Depth-first: whether a field under `root` shows the rule message `text`.
bool showsError(QQuickItem* root, const QString& text) {
  // A hidden item ends its whole branch, as nothing below it is on screen. A message kept in a
  // hidden field therefore does not count as shown.
  if (!root || !root->isVisible()) return false;
  if (root->objectName() == "fieldError" && root->property("text").toString() == text) return true;
  for (QQuickItem* child : root->childItems()) {
    if (showsError(child, text)) return true;
  }
  return false;
}

TEST_F(AccountPagesViewTest, TheFieldsAndMessagesShowTheModel) {
  router.push("/settings/change_password");
  ASSERT_TRUE(test::waitUntil([&] { return loaded() && loaded()->objectName() == "changePasswordPage"; }));
  // The page owns its model as a QObject descendant, so the test can drive the very instance that
  // the fields are bound to.
  auto* model = loaded()->findChild<ChangePasswordPageModel*>();
  ASSERT_NE(model, nullptr);
  QQuickItem* oldField = test::findQuickItem(loaded(), "field-旧密码");
  ASSERT_NE(oldField, nullptr);
  model->setOldPassword("secret");
  // Read straight after the setter without waiting, since a QML binding updates as soon as the
  // change signal is emitted.
  EXPECT_EQ(oldField->property("text").toString(), "secret");
  // Before the submit the empty new password is not yet reported; this guards against a message
  // that is there from the start.
  EXPECT_FALSE(showsError(loaded(), "请输入新密码"));
  model->submit();
  EXPECT_TRUE(test::waitUntil([&] { return showsError(loaded(), "请输入新密码"); }));
  // Checked after the other message has appeared, so its absence means the filled old password
  // passed, not that the page has yet to update.
  EXPECT_FALSE(showsError(loaded(), "请输入旧密码"));
}

}  // namespace
}  // namespace pellbrook
