/*
 * Loads the banner in a small QML window and checks its wording for a list of logout reasons, then
 * its height and background colour. Each wording is compared twice, once as held by the QML item
 * and once as returned by logoutBannerText(), so the two cannot drift apart. The grabbed frame
 * comes last, after the reason is set to one final value.
 */
#include "ui/widgets/gates/logout_banner_text.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/platform/qml_engine_setup.h"
#include "support/qt_printers.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// The alias lets the test change the banner's reason through the window. The white window colour
// differs from the strip's, so the pixel check cannot pass on an empty window.
constexpr const char* kBannerScene = R"(
import QtQuick
import Pellbrook

Window {
    width: 520; height: 80
    visible: true
    color: "white"
    property alias reason: banner.reason
    LogoutBanner { id: banner; width: parent.width; reason: "unknown" }
}
)";

TEST(LogoutBanner, IsWordedByTheReasonAndDrawnAsAWarningStrip) {
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine);
  component.setData(kBannerScene, QUrl(QStringLiteral("qrc:/test/LogoutBannerScene.qml")));
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_TRUE(window) << component.errorString().toStdString();
  QQuickItem* text = test::findQuickItem(window->contentItem(), QStringLiteral("logoutBannerText"));
  ASSERT_TRUE(text);

  struct Case {
    const char* reason;
    const char* expected;
  };
  // The reason "unknown" and an empty one get the same general wording as invalid_refresh; the
  // other three have their own.
  for (const Case& c : {Case{"kicked", "账号已在其他设备登录，本次练习结束后需要重新登录"},
                        Case{"ver_mismatch", "账号安全状态已变更，本次练习结束后需要重新登录"},
                        Case{"session_revoked", "登录已失效，本次练习结束后需要重新登录"},
                        Case{"invalid_refresh", "登录状态异常，本次练习结束后需要重新登录"},
                        Case{"unknown", "登录状态异常，本次练习结束后需要重新登录"},
                        Case{"", "登录状态异常，本次练习结束后需要重新登录"}}) {
    window->setProperty("reason", QString::fromUtf8(c.reason));
    EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(c.expected)) << c.reason;
    EXPECT_EQ(logoutBannerText(QString::fromUtf8(c.reason)), QString::fromUtf8(c.expected)) << c.reason;
  }

  window->setProperty("reason", QStringLiteral("session_revoked"));
  QQuickItem* banner = test::findQuickItem(window->contentItem(), QStringLiteral("logoutBanner"));
  ASSERT_TRUE(banner);
  QQuickItem* icon = test::findQuickItem(window->contentItem(), QStringLiteral("logoutBannerIcon"));
  ASSERT_TRUE(icon);
  // The taller of text and icon sets the height: with 20 px of content it is 20 + 24 = 44.
  EXPECT_EQ(banner->height(), std::max(text->height(), icon->height()) + 24) << "12 px above and below";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTest::qWait(100);  // a frame with the last reason
  const QImage image = window->grabWindow();
  ASSERT_FALSE(image.isNull());
  // Row 4 lies inside the 12 px top padding, above the text and icon, so the pixel shows plain
  // background.
  EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(0xFFFFE0B2)) << "the strip's background";
  if (const QByteArray dir = qgetenv("PELLBROOK_SCREENSHOT_DIR"); !dir.isEmpty()) {
    image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/logout_banner.png"));
  }
}

}  // namespace
}  // namespace pellbrook
