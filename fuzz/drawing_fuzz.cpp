// A stored drawing (the draft paper's shapes, kept as JSON in the user
// database and in draft files): the reader, the writer it must agree with,
// and the painting every drawing that reads gets.
#include "fuzz_target.h"

#include <QImage>
#include <QSize>
#include <QTransform>

#include "ui/widgets/drawing_board/draft_json.h"
#include "ui/widgets/drawing_board/shape_painter.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(drawing)(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  std::vector<DraftShape> shapes;
  try {
    shapes = decodeDraft(text);
  } catch (const DraftFormatError&) {
    return 0;  // refused as unreadable: the documented outcome
  }
  // What was read is written so that it reads back to the same text.
  const QString written = encodeDraft(shapes);
  std::vector<DraftShape> again;
  try {
    again = decodeDraft(written);
  } catch (const DraftFormatError&) {
    PELLBROOK_FUZZ_CHECK(!"a written drawing did not read back");
  }
  PELLBROOK_FUZZ_CHECK(again.size() == shapes.size());
  PELLBROOK_FUZZ_CHECK(encodeDraft(again) == written);
  // A small layer keeps the painting cheap; the coordinates stay as stored.
  const QImage layer = renderDrawingLayer(shapes, QSize(32, 32), QTransform());
  PELLBROOK_FUZZ_CHECK(layer.size() == QSize(32, 32));
  return 0;
}
