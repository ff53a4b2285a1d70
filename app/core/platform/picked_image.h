#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace pellbrook {

// A picture the user picked, made ready to send: read whatever its format,
// scaled down to fit `bounds` (never up), written as a JPEG of `quality` into
// a temporary file that is removed when the last owner lets it go. Throws
// ServiceError("图片无法读取") for a file that holds no readable picture.
// Blocking: run it off the UI thread.
std::shared_ptr<QTemporaryFile> encodePickedImage(const QString& path, QSize bounds, int quality);

}  // namespace pellbrook
