#include "core/platform/picked_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "core/errors/app_error.h"

namespace pellbrook {

std::shared_ptr<QTemporaryFile> encodePickedImage(const QString& path, QSize bounds, int quality) {
  QImageReader reader(path);
  reader.setAutoTransform(true);  // a photo keeps the way up it was taken
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > bounds.width() || size.height() > bounds.height())) {
    reader.setScaledSize(size.scaled(bounds, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) throw ServiceError(QStringLiteral("图片无法读取"));
  if (image.width() > bounds.width() || image.height() > bounds.height()) {
    image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // JPEG has no transparency: a transparent picture is laid on white.
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    image = flat;
  }
  auto file = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("pellbrook-pick-XXXXXX.jpg")));
  if (!file->open() || !image.save(file.get(), "JPEG", quality) || !file->flush()) {
    throw ServiceError(QStringLiteral("图片无法保存"));
  }
  file->close();
  // Made on a worker thread, owned by the page on the UI thread.
  if (QCoreApplication::instance()) file->moveToThread(QCoreApplication::instance()->thread());
  return file;
}

}  // namespace pellbrook
