/*
 * Takes a multipart/form-data body apart into named parts. The content type supplies the boundary,
 * the body is cut at its delimiters, and readPart splits each slice into headers and bytes. One
 * malformed part fails the whole parse, so callers never get a partial list. findFormPart returns
 * a pointer into the caller's list, which must outlive it and stay unchanged while it is used.
 */
#include "api_server_kit/multipart_form.h"

#include <QRegularExpression>

namespace pellbrook::apiserver {
namespace {

// A parameter of a header value (`boundary=...`, `name="..."`), unquoted.
std::optional<QString> headerParameter(const QString& value, const QString& parameter) {
  // The parameter must follow the start or a semicolon, so a search for "name" does not match
  // inside "filename". Group 1 takes a quoted value, group 2 a bare one.
  const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))")
                                       .arg(QRegularExpression::escape(parameter)),
                                   QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(value);
  if (!match.hasMatch()) return std::nullopt;
  // A group that took no part starts at -1. A quoted empty value did take part, so filename=""
  // gives an empty file name rather than none.
  return match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
}

// One part: its headers, a blank line, its bytes.
std::optional<FormPart> readPart(const QByteArray& raw) {
  const qsizetype headEnd = raw.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  FormPart part;
  bool named = false;
  for (const QByteArray& line : raw.left(headEnd).split('\n')) {
    const QString header = QString::fromUtf8(line).trimmed();
    const qsizetype colon = header.indexOf(QLatin1Char(':'));
    if (colon <= 0) continue;
    const QString key = header.left(colon).trimmed().toLower();
    const QString value = header.mid(colon + 1).trimmed();
    if (key == QLatin1String("content-disposition")) {
      if (!value.startsWith(QLatin1String("form-data"), Qt::CaseInsensitive)) return std::nullopt;
      const auto name = headerParameter(value, QStringLiteral("name"));
      if (!name || name->isEmpty()) return std::nullopt;
      part.name = *name;
      part.fileName = headerParameter(value, QStringLiteral("filename"));
      named = true;
    } else if (key == QLatin1String("content-type")) {
      part.mediaType = value;
    }
  }
  if (!named) return std::nullopt;
  part.bytes = raw.mid(headEnd + 4);
  return part;
}

}  // namespace

std::optional<QList<FormPart>> parseMultipartForm(const QString& contentType, const QByteArray& body) {
  if (!contentType.trimmed().startsWith(QLatin1String("multipart/form-data"), Qt::CaseInsensitive)) return std::nullopt;
  const auto boundary = headerParameter(contentType, QStringLiteral("boundary"));
  if (!boundary || boundary->isEmpty() || boundary->size() > 200) return std::nullopt;
  const QByteArray delimiter = "--" + boundary->toUtf8();

  // Bytes in front of the first delimiter are skipped.
  qsizetype at = body.indexOf(delimiter);
  if (at < 0) return std::nullopt;
  QList<FormPart> parts;
  while (true) {
    at += delimiter.size();
    if (body.mid(at, 2) == "--") return parts;  // the closing delimiter
    if (body.mid(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    // The line break before a delimiter belongs to the delimiter, so it stays out of the part's
    // bytes, while line breaks within the content are kept.
    const qsizetype next = body.indexOf("\r\n" + delimiter, at);
    if (next < 0) return std::nullopt;
    auto part = readPart(body.mid(at, next - at));
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
    // Steps over the line break to the delimiter's first dash, where the next pass expects to
    // start: a break found at 40 puts it at 42.
    at = next + 2;
  }
}

std::optional<QList<FormPart>> parseMultipartForm(const ServerRequest& request) {
  return parseMultipartForm(request.header(QStringLiteral("content-type")), request.rawBody);
}

const FormPart* findFormPart(const QList<FormPart>& parts, const QString& name) {
  for (const FormPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

}  // namespace pellbrook::apiserver
