#pragma once

// Must-study card content turned into display text: a key point's detail cut
// into labelled pieces, and the HTML of stems, options and excerpts as plain
// text.

#include <QString>

#include <optional>
#include <vector>

namespace pellbrook {

// One display piece of a key point's detail.
struct MustStudyDetailSegment {
  std::optional<QString> label{};
  QString text{};
  bool operator==(const MustStudyDetailSegment&) const = default;
};

// The detail cut at line breaks and full-width semicolons, each piece's prose
// tidied (no spaces between Chinese characters nor before closing punctuation);
// a piece "label：text" (a label of 1 to 24 characters, either colon) is labelled.
// Empty pieces are dropped.
std::vector<MustStudyDetailSegment> splitMustStudyDetail(const QString& detail);

// HTML as plain text: scripts and styles dropped, paragraphs, divisions, list
// items and breaks as line breaks, other tags dropped, character references
// decoded (twice at most, so an escaped ampersand decodes fully), at most one
// blank line in a row, trimmed.
QString mustStudyHtmlToText(const QString& html);

}  // namespace pellbrook
