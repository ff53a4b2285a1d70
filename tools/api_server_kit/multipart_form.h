#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "api_server_kit/api_http_server.h"

namespace pellbrook::apiserver {

// One part of a multipart/form-data body: a field, or a file with its name.
struct FormPart {
  QString name;
  std::optional<QString> fileName;  // set for a file part
  QString mediaType;                // the part's Content-Type, "" when it gives none
  QByteArray bytes;

  // The bytes as UTF-8 text (a plain field's value).
  QString text() const { return QString::fromUtf8(bytes); }
};

// The parts of a multipart/form-data body, in order, taken apart within the
// bytes the request already holds (so within its route's body limit). None
// for a request of another type, a body without its boundary or closing
// delimiter, or a part without a name.
std::optional<QList<FormPart>> parseMultipartForm(const QString& contentType, const QByteArray& body);
std::optional<QList<FormPart>> parseMultipartForm(const ServerRequest& request);

// The first part named `name`, or none.
const FormPart* findFormPart(const QList<FormPart>& parts, const QString& name);

}  // namespace pellbrook::apiserver
