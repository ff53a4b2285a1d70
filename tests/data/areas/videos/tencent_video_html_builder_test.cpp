/*
 * Checks the HTML page built for the video player purely as text; no browser runs it. One test
 * covers how a value is escaped for use inside a script element, and the other builds a whole page
 * and searches it for the parts it must contain.
 */
#include "data/areas/videos/tencent_video_html_builder.h"

#include <gtest/gtest.h>

using namespace pellbrook;

namespace {

TEST(TencentVideoHtml, SafeJsonStringsCannotEndTheScript) {
  const struct {
    const char* text;
    const char* json;
  } cases[] = {
      {"5285890810000000001", R"("5285890810000000001")"},
      {"", R"("")"},
      {"</script><script>alert(1)</script>", R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {"a&b", R"("a\u0026b")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"line\nbreak", R"("line\nbreak")"},
      {"视频", R"("视频")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TencentVideoHtmlBuilder::_safeJsonString(QString::fromUtf8(c.text)), QString::fromUtf8(c.json)) << c.text;
  }
}

TEST(TencentVideoHtml, ThePageLoadsThePlayerFromTheAssetBaseWithItsOptions) {
  // The file ID tries to close the script, and the 7 must come back as the limit in "tries >= 7".
  const QString html = TencentVideoHtmlBuilder::build(QStringLiteral("</script>1"), QStringLiteral("1300000000"),
                                                      VideoPlayerAssets{QStringLiteral("https://cdn.test"), 7});
  // Each part is searched for on its own, so their order in the page is not checked.
  for (const char* part : {
           R"(<link rel="stylesheet" href="https://cdn.test/open/qcloud/video/tcplayer/tcplayer.css">)",
           R"(<script src="https://cdn.test/open/qcloud/video/tcplayer/libs/hls.min.0.13.2m.js"></script>)",
           R"(<script src="https://cdn.test/open/qcloud/video/tcplayer/tcplayer.v4.1.min.js"></script>)",
           R"(<video id="player" preload="none" playsinline webkit-playsinline></video>)",
           "正在加载播放器...",
           "播放器加载失败，请检查网络后重试",
           "视频暂时无法播放",
           "tries >= 7",
           "setTimeout(start, 100)",
           R"(fileID: "\u003c/script\u003e1")",
           R"(appID: "1300000000")",
           "autoplay: false",
           "preload: 'none'",
           "hlsConfig: { autoStartLoad: false }",
           "playbackRates: [0.5, 1, 1.25, 1.5, 2]",
           "plugins: { ContinuePlay: { auto: true } }",
           "window.player = TCPlayer('player'",
           "background: #05070b",
           "color: #d8dee9; font: 15px sans-serif",
       }) {
    EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
  }
  // Two library scripts and one inline script make three; an unescaped file ID would add a fourth.
  EXPECT_EQ(html.count(QStringLiteral("</script>")), 3) << "only the page's own script elements end";
}

}  // namespace
