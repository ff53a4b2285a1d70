#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include "core/platform/clipboard.h"
#include "core/platform/external_links.h"

namespace pellbrook::test {

// Remembers the links handed to the system; `works` decides whether it could.
class RecordingOpener : public ExternalLinkOpener {
 public:
  bool canOpen(const QUrl&) const override { return works; }
  bool open(const QUrl& url) override {
    opened << url;
    return works;
  }
  bool works = true;
  QList<QUrl> opened;
};

// Remembers every text copied, newest last.
class RecordingClipboard : public Clipboard {
 public:
  void setText(const QString& text) override { copied << text; }
  QStringList copied;
};

}  // namespace pellbrook::test
