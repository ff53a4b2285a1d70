#pragma once

#include <QString>

#include "core/state/provider.h"

namespace pellbrook {

// Where the cloud-VOD web player's stylesheet and scripts come from, and how
// long the page waits for them (tries 100 ms apart).
struct VideoPlayerAssets {
  QString base;  // an origin, without a trailing "/"
  int loadTries = 100;
};

// The build's asset origin; tests serve stand-in scripts in its place.
extern const state::Provider<VideoPlayerAssets> videoPlayerAssetsProvider;

// The page the shared web view shows to play one cloud-VOD file.
class TencentVideoHtmlBuilder {
 public:
  static QString build(const QString& fileId, const QString& appId, const VideoPlayerAssets& assets);
  // `text` as a JSON string literal that cannot end a script element.
  static QString _safeJsonString(const QString& text);
};

}  // namespace pellbrook
