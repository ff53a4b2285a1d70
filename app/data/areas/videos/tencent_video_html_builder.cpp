/*
 * Builds the HTML page that plays one cloud-VOD file in a web view. build() fills a fixed template
 * with the asset origin, the two ids and the retry limit, and _safeJsonString() turns the ids into
 * literals that the page's script can hold. The page polls until the player script has defined
 * TCPlayer, then creates the player or shows a message in the status layer.
 */
#include "data/areas/videos/tencent_video_html_builder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/config/build_settings.h"

namespace pellbrook {

// Only `base` is given, so loadTries keeps its default of 100.
const state::Provider<VideoPlayerAssets> videoPlayerAssetsProvider(
    [](state::Ref&) { return VideoPlayerAssets{QString::fromUtf8(build::kVideoPlayerAssetBase)}; },
    QStringLiteral("videoPlayerAssetsProvider"));

QString TencentVideoHtmlBuilder::_safeJsonString(const QString& text) {
  // A one-element array is the simplest way to have Qt quote a lone string.
  QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
  // Cuts the array's brackets and keeps the quotes: ["ab"] has 6 characters, and mid(1, 4) leaves
  // "ab" with its quotes. The template therefore puts none around %2 and %3.
  json = json.mid(1, json.size() - 2);
  // An HTML parser ends a script at "</script" even inside a JavaScript string. The escapes hide
  // the character from it, while the script still reads the same text.
  json.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
  json.replace(QLatin1Char('>'), QLatin1String("\\u003e"));
  json.replace(QLatin1Char('&'), QLatin1String("\\u0026"));
  return json;
}

QString TencentVideoHtmlBuilder::build(const QString& fileId, const QString& appId, const VideoPlayerAssets& assets) {
  const QString base = assets.base;
  // The arg() call with several strings replaces all markers in one pass, so a "%1" inside an id
  // is not filled in again. With 100 tries the failure message comes on the 100th check, after 99
  // waits of 100 ms, or about 9.9 seconds.
  return QStringLiteral(R"HTML(<!doctype html>
<html>
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no">
  <link rel="stylesheet" href="%1/open/qcloud/video/tcplayer/tcplayer.css">
  <style>
    html, body { margin: 0; width: 100%; height: 100%; background: #05070b; overflow: hidden; }
    #player { width: 100%; height: 100%; }
    #status { position: fixed; inset: 0; display: flex; align-items: center; justify-content: center; color: #d8dee9; font: 15px sans-serif; }
    .hidden { display: none !important; }
  </style>
</head>
<body>
  <div id="status">正在加载播放器...</div>
  <video id="player" preload="none" playsinline webkit-playsinline></video>
  <script src="%1/open/qcloud/video/tcplayer/libs/hls.min.0.13.2m.js"></script>
  <script src="%1/open/qcloud/video/tcplayer/tcplayer.v4.1.min.js"></script>
  <script>
    (function () {
      var status = document.getElementById('status');
      var tries = 0;
      function start() {
        if (typeof TCPlayer === 'undefined') {
          tries += 1;
          if (tries >= %4) {
            status.textContent = '播放器加载失败，请检查网络后重试';
            return;
          }
          setTimeout(start, 100);
          return;
        }
        try {
          window.player = TCPlayer('player', {
            fileID: %2,
            appID: %3,
            autoplay: false,
            preload: 'none',
            hlsConfig: { autoStartLoad: false },
            playbackRates: [0.5, 1, 1.25, 1.5, 2],
            plugins: { ContinuePlay: { auto: true } }
          });
          status.classList.add('hidden');
        } catch (e) {
          status.textContent = '视频暂时无法播放';
        }
      }
      start();
    })();
  </script>
</body>
</html>
)HTML")
      .arg(base, _safeJsonString(fileId), _safeJsonString(appId), QString::number(assets.loadTries));
}

}  // namespace pellbrook
