/*
 * Checks how parts of the app share the desktop title bar's style and actions. Owners register
 * with DesktopWindowChromeModel, which picks the style and the actions separately, looking from
 * the newest registration back. DesktopWindowChromeRegistrar does the registering for one part: it
 * gathers property changes and hands them to the model after the next frame. The frames are drawn
 * by hand, so the tests can look at the model before and after the sync.
 */
#include "ui/widgets/window/desktop_window_chrome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/manual_frames.h"

namespace pellbrook {
namespace {

// Just the background varies, which is enough to tell which owner's style won.
DesktopWindowChromeStyleData styleOf(QRgb background) {
  return {QColor(background), QColor(Qt::white), QColor(Qt::transparent), QColor()};
}

class ChromeModelTest : public ::testing::Test {
 protected:
  DesktopWindowChromeModel model;
  DesktopWindowAction search, help;
  // The model gets the addresses of these as identities; their values play no part.
  int a = 0, b = 0, c = 0;  // owner tokens
};

TEST_F(ChromeModelTest, NewestActiveRegistrationGivesTheStyle) {
  EXPECT_EQ(model.style(), std::nullopt);
  model.registerOwner(&a, {}, true, styleOf(0xFF111111));
  model.registerOwner(&b, {}, true, styleOf(0xFF222222));
  EXPECT_EQ(model.style(), styleOf(0xFF222222));
  // b covered by a page pushed on top (c), then c popped, then a re-activated.
  model.registerOwner(&c, {}, true, styleOf(0xFF333333));
  // Registration order decides: c covers b, and b's style is back as soon as c is removed, without
  // b registering again.
  EXPECT_EQ(model.style(), styleOf(0xFF333333));
  model.unregisterOwner(&c);
  EXPECT_EQ(model.style(), styleOf(0xFF222222));
  // Registering an owner a second time moves it to the newest place, so a now wins over b although
  // it came first originally.
  model.registerOwner(&a, {}, true, styleOf(0xFF111111));
  EXPECT_EQ(model.style(), styleOf(0xFF111111));
  // An inactive re-registration gives way.
  model.registerOwner(&a, {}, false, styleOf(0xFF111111));
  EXPECT_EQ(model.style(), styleOf(0xFF222222));
  model.registerOwner(&b, {}, false, styleOf(0xFF222222));
  EXPECT_EQ(model.style(), std::nullopt);
}

TEST_F(ChromeModelTest, ActionsComeFromTheNewestActiveRegistrationThatHasAny) {
  model.registerOwner(&a, {&search, &help}, true, styleOf(0xFF111111));
  model.registerOwner(&b, {}, true, styleOf(0xFF222222));
  EXPECT_EQ(model.actions(), (QList<DesktopWindowAction*>{&search, &help}));
  // An empty action list is skipped and the search goes on to a, while the style still comes from
  // b, the newest active owner.
  EXPECT_EQ(model.style(), styleOf(0xFF222222)) << "style and actions may come from different parts";
  model.registerOwner(&c, {&help}, true, std::nullopt);
  EXPECT_EQ(model.actions(), QList<DesktopWindowAction*>{&help});
  // A missing style is not skipped the way an empty action list is: c is the newest active owner,
  // so its null style hides b's.
  EXPECT_EQ(model.style(), std::nullopt);
  model.registerOwner(&c, {&help}, false, std::nullopt);
  EXPECT_EQ(model.actions(), (QList<DesktopWindowAction*>{&search, &help}));
  model.unregisterOwner(&a);
  EXPECT_TRUE(model.actions().isEmpty());
}

// After dispose the model accepts calls but drops them. A part that registers late, while the
// window is being torn down, therefore leaves no style or actions behind.
TEST_F(ChromeModelTest, NotifiesOnChangesAndIgnoresEverythingOnceDisposed) {
  QSignalSpy spy(&model, &DesktopWindowChromeModel::changed);
  model.registerOwner(&a, {}, true, styleOf(0xFF111111));
  EXPECT_EQ(spy.count(), 1);
  model.unregisterOwner(&b);
  EXPECT_EQ(spy.count(), 1) << "removing an owner that never registered says nothing";
  model.unregisterOwner(&a);
  EXPECT_EQ(spy.count(), 2);
  model.dispose();
  model.registerOwner(&a, {&search}, true, styleOf(0xFF111111));
  EXPECT_EQ(model.style(), std::nullopt);
  EXPECT_TRUE(model.actions().isEmpty());
}

TEST(ChromeRegistrar, SyncsOnceAfterTheFrameWithTheLatestValues) {
  DesktopWindowChromeModel model;
  test::ManualFrames frames;
  QSignalSpy spy(&model, &DesktopWindowChromeModel::changed);
  auto registrar = std::make_unique<DesktopWindowChromeRegistrar>();
  registrar->setFrameScheduler(frames.scheduler());
  registrar->setChrome(&model);
  registrar->setBackground(QColor(0xFF2196F3));
  registrar->setForeground(QColor(Qt::white));
  registrar->setBackground(QColor(0xFFF44336));
  // Four setter calls share one scheduled sync, so the frame delivers the last background and the
  // red never competes with the earlier blue.
  EXPECT_EQ(frames.pending.size(), 1u);
  EXPECT_EQ(model.style(), std::nullopt) << "nothing changes while the frame is built";

  frames.drawFrame();
  // One change signal for the whole batch shows that the intermediate values never reached the
  // model.
  EXPECT_EQ(spy.count(), 1);
  ASSERT_TRUE(model.style());
  EXPECT_EQ(model.style()->background, QColor(0xFFF44336));
  // No button background was set, so the registrar's transparent default is expected.
  EXPECT_EQ(model.style()->buttonBackground, QColor(Qt::transparent));

  // Going inactive (its branch hidden) re-registers at the next frame.
  registrar->setActive(false);
  frames.drawFrame();
  EXPECT_EQ(model.style(), std::nullopt);

  registrar->setActive(true);
  frames.drawFrame();
  ASSERT_TRUE(model.style());
  // Unlike property changes, removal doesn't wait for a frame: the model is empty right after the
  // registrar is destroyed.
  registrar.reset();
  EXPECT_EQ(model.style(), std::nullopt) << "a part that goes away unregisters";
  frames.drawFrame();  // a late sync of a removed part does nothing
  EXPECT_EQ(model.style(), std::nullopt);
}

TEST(ChromeRegistrar, MovingToAnotherModelLeavesTheOldOne) {
  DesktopWindowChromeModel first, second;
  test::ManualFrames frames;
  DesktopWindowChromeRegistrar registrar;
  registrar.setFrameScheduler(frames.scheduler());
  registrar.setChrome(&first);
  registrar.setBackground(QColor(Qt::red));
  frames.drawFrame();
  ASSERT_TRUE(first.style());
  registrar.setChrome(&second);
  // The old model is left at once, while the new one gets the registration at the next frame. In
  // between neither has a style from this registrar.
  EXPECT_EQ(first.style(), std::nullopt);
  frames.drawFrame();
  EXPECT_TRUE(second.style());
  EXPECT_EQ(registrar.registeredWith(), &second);
}

}  // namespace
}  // namespace pellbrook
