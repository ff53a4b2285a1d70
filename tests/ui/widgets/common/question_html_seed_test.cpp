// The segmenter over the seed bank's real question HTML: nothing of the text
// is lost or reordered, with or without a picture cut into it.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "data/storage/database/database_locations.h"
#include "data/sqlite/sqlite_connection.h"
#include "ui/widgets/common/question_html_extensions.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"

namespace pellbrook {
namespace {

// Works on a copy in a temporary folder, opened read-only, so the seed file itself is not touched.
// A failed copy returns an empty list, which the size check in the test turns into a failure. The
// connection is declared after the folder and so closes before the folder is deleted.
QStringList seedFragments() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("seed.db"));
  if (!QFile::copy(pellbrook::seedDatabasePath(), path)) return {};
  SqliteConnection db(path, SqliteConnection::Mode::ReadOnly);
  QStringList fragments;
  // A column that holds no text, such as a null, becomes an empty string, which the test later
  // skips.
  const auto text = [](const SqlValue& v) {
    const QString* s = std::get_if<QString>(&v);
    return s ? *s : QString();
  };
  for (const auto& row : db.query(QStringLiteral("SELECT title, content, parse FROM Question"))) {
    fragments << decodeQuestionContent(text(row.value(0)));
    // The parse column has to be decrypted before it is decoded, unlike the other two.
    fragments << decodeQuestionContent(CryptoUtils::decryptParse(text(row.value(2))));
    // The last argument turns exceptions off: content that is not JSON gives a value that is no
    // array, and the row then adds only its title and parse text.
    const Json options = Json::parse(decodeQuestionContent(text(row.value(1))).toStdString(), nullptr, false);
    if (!options.is_array()) continue;
    for (const auto& option : options) fragments << QString::fromStdString(option.value("content", std::string()));
  }
  return fragments;
}

// Spaces are removed because closing and reopening elements at a cut may change the spacing; the
// remaining characters and their order must match.
QString plain(const QString& html) { return questionContentToPlainText(html).remove(QLatin1Char(' ')); }

// Every element opened in a piece is closed in it.
bool balanced(const QString& html) {
  // The groups are the slash of an end tag, the name, and the slash of a self-closing tag. Void
  // elements have no end tag and are passed over below.
  static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)[^>]*?(/?)>"));
  static const QStringList voids = {QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img")};
  QStringList open;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(2).toLower();
    if (voids.contains(name) || !m.captured(3).isEmpty()) continue;
    if (m.captured(1).isEmpty()) {
      // Open names form a stack, and an end tag must match the latest one. In <p><b></p> the end
      // tag meets b instead of p, so the piece is not balanced.
      open << name;
    } else if (open.isEmpty() || open.takeLast() != name) {
      return false;
    }
  }
  return open.isEmpty();
}

// Halfway through the fragment, outside any tag.
QString withPictureCutIn(const QString& html) {
  qsizetype at = html.size() / 2;
  // The last < lying after the last > means that the position is inside a tag, so it moves on. In
  // <b></b>xy, nine characters long, it starts at 4 within the end tag and stops at 7, just behind
  // it.
  while (at < html.size() && html.lastIndexOf(QLatin1Char('<'), at - 1) > html.lastIndexOf(QLatin1Char('>'), at - 1)) {
    ++at;
  }
  return html.left(at) + QStringLiteral("<img src=\"seed.png\">") + html.mid(at);
}

TEST(QuestionHtmlSeedTest, EverySeedFragmentKeepsItsTextWithAndWithoutAPicture) {
  const QStringList fragments = seedFragments();
  // A low count means that the seed bank was not read properly; the loop below would then prove
  // little or nothing.
  ASSERT_GT(fragments.size(), 300);
  int checked = 0;
  for (const QString& html : fragments) {
    if (plain(html).isEmpty()) continue;
    // Each fragment runs twice, once as it is and once with the picture in the middle, which
    // mostly forces a cut within open elements.
    for (const QString& input : {html, withPictureCutIn(html)}) {
      const auto segments = segmentQuestionHtml(input, buildQuestionHtmlExtensions());
      QString joined;
      int images = 0;
      for (const auto& s : segments) {
        if (s.kind == QuestionHtmlSegment::Kind::Image) {
          ++images;
          continue;
        }
        EXPECT_TRUE(balanced(s.html)) << s.html.toStdString();
        joined += s.html;
      }
      // An unchanged fragment must give no image piece, so this also relies on the seed questions
      // having no pictures of their own.
      EXPECT_EQ(images, input == html ? 0 : 1) << input.toStdString();
      // The text pieces joined in order must read like the input without the added tag, which
      // catches lost, doubled and swapped text alike.
      EXPECT_EQ(plain(joined), plain(QString(input).remove(QStringLiteral("<img src=\"seed.png\">"))))
          << input.toStdString();
      ++checked;
    }
  }
  // With two runs for each fragment, more than 600 needs at least 301 fragments that have text, so
  // skipping blank ones cannot hollow out the test.
  EXPECT_GT(checked, 600);
}

}  // namespace
}  // namespace pellbrook
