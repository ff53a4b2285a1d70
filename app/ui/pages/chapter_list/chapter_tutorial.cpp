/*
 * Builds a tutorial page's address from the configured base and a sub-chapter name.
 */
#include "ui/pages/chapter_list/chapter_tutorial.h"

#include <QRegularExpression>

#include "core/config/build_settings.h"
#include "ui/navigation/uri_component.h"

namespace pellbrook {

QString chapterTutorialUrl(const QString& subChapterName) {
  static const QRegularExpression kSpaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  QString name = subChapterName;
  name.replace(kSpaces, QStringLiteral("_"));
  QString base = QString::fromUtf8(build::kTutorialBaseUrl);
  // The base may be configured with or without its final slash.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  // For example, "a  b&c" ends as "a_b%26c.html".
  return base + encodeUriComponent(name) + QStringLiteral(".html");
}

}  // namespace pellbrook
