/*
 * Serialises JSON for scripts run in a page and parses what pages post back, checking the length
 * before converting the text.
 */
#include "core/platform/web_view/page_bridge_text.h"

#include "core/json/json_input.h"

namespace pellbrook {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // Resumes after the inserted text, so replacements are not rescanned.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

QString pageScriptLiteral(const Json& value) {
  // Invalid UTF-8 becomes U+FFFD; the default handler would throw.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // In JSON these characters occur only inside strings, where the escapes read back unchanged.
  replaceAll(text, "<", "\\u003c");
  replaceAll(text, "\u2028", "\\u2028");
  replaceAll(text, "\u2029", "\\u2029");
  return toQString(text);
}

std::optional<Json> readBoundedPageMessage(const QString& text, qsizetype maxUnits) {
  if (text.size() > maxUnits) return std::nullopt;
  const JsonLimits limits{std::size_t(3 * maxUnits), json_limits::kMaxDepth};
  return tryParseJson(text.toStdString(), limits);
}

}  // namespace pellbrook
