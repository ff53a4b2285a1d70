/*
 * Serves a subject's study materials in two steps: one request lists the items, a second trades an
 * item's id for the address of its file. Items are not stored; both requests rebuild them with
 * materials(), so an id from the first is found by the second as long as the bank's rows and their
 * order stay the same. The bytes behind the addresses come from three small generators, which
 * install() writes out under the names the items use.
 */
#include "routes/pdf_resource_routes.h"

#include "routes/file_routes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <optional>

namespace pellbrook::devserver {
namespace {

constexpr const char* kManifestDate = "2024-05-20T08:00:00Z";

// A null or a number gives an empty string, where get<std::string>() alone would throw; a paper
// without a name keeps just the fixed part of its title.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A one-page PDF that any viewer opens; its cross-reference table is counted
// from the objects as written.
QByteArray samplePdf() {
  const QByteArray text = "BT /F1 24 Tf 72 720 Td (Pellbrook sample material) Tj ET";
  // An object's number is its place in this list plus one, and references such as "2 0 R" rely on
  // it, so inserting an object in the middle means renumbering them. The stream's /Length is
  // counted from the text, 56 bytes here.
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's first byte: the header
    // takes 9 bytes, so object 1 starts at 9.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The table has one entry more than there are objects, for the free entry 0, so five objects
  // give "0 6". Entries are 20 bytes wide, which is why offsets are padded to ten digits (9
  // becomes 0000000009) and a space stands before the line break.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A cover image: a tinted page with a band, as a PNG.
QByteArray sampleCover() {
  QImage image(320, 420, QImage::Format_RGB32);
  image.fill(QColor(0x3f, 0x6f, 0xb5));
  QPainter painter(&image);
  painter.fillRect(24, 300, 272, 72, QColor(0xf5, 0xf7, 0xfb));
  painter.fillRect(24, 48, 200, 24, QColor(0xdb, 0xe6, 0xf6));
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QByteArray sampleGuide() {
  return QByteArray(
      "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>备考指南</title></head>"
      "<body><h1>备考指南</h1><p>这是开发服务器提供的示例资料页面。</p></body></html>");
}

struct SampleFile {
  const char* name;
  QByteArray (*bytes)();
};
// The names appear again as literals in materials(); a file renamed here must be renamed there
// too, or its address leads to a file that install() did not write.
constexpr SampleFile kFiles[] = {
    {"sample.pdf", samplePdf},
    {"cover.png", sampleCover},
    {"guide.html", sampleGuide},
};
constexpr QLatin1String kFileFolder("pdf-resources");

// One material of a manifest and the file its download address names.
struct Material {
  Json item;
  std::string file;
};

class PdfResourceArea {
 public:
  explicit PdfResourceArea(DevServer& server) : server_(server) {}

  void install() {
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/pdf-resources/list"),
                  [this](const ServerRequest& r) { return list(r); });
    server_.route(QStringLiteral("POST"), QStringLiteral("/v1/pdf-resources/download-url"),
                  [this](const ServerRequest& r) { return downloadUrl(r); });
    // The files the download addresses name, served by the file route.
    for (const SampleFile& f : kFiles) writeDevFile(server_, kFileFolder, QLatin1String(f.name), f.bytes());
  }

 private:
  QString fileUrl(const std::string& name) const {
    return devFileUrl(server_, kFileFolder, QString::fromStdString(name));
  }

  // The subject's materials, made afresh from the built-in bank each time.
  std::vector<Material> materials(const std::string& subjectId) const {
    const SeedBank& bank = server_.seedBank();
    const Json papers = bank.rows("SELECT id, name FROM TestPaper WHERE subjectid = ? ORDER BY orderNum, id", {subjectId});
    const Json chapters = bank.rows("SELECT id, name FROM Chapter WHERE subjectid = ? ORDER BY orderNum, id", {subjectId});
    const Json points =
        bank.rows("SELECT id, name FROM KnowledgePoint WHERE subjectid = ? ORDER BY orderNum, id", {subjectId});
    const std::string pdf = fileUrl("sample.pdf").toStdString();
    const std::string cover = fileUrl("cover.png").toStdString();
    const std::string guide = fileUrl("guide.html").toStdString();
    std::vector<Material> out;
    const auto add = [&](const std::string& slug, Json item, const std::string& file) {
      // For subject S1 the first paper becomes "S1-paper-1": the number is its place in the
      // query's order, not the paper's own id. Slugs must differ within a subject, since
      // findMaterial() stops at the first match.
      item["id"] = subjectId + "-" + slug;
      if (!item.contains("updatedAt")) item["updatedAt"] = kManifestDate;
      out.push_back({std::move(item), file});
    };
    // At most two papers and two chapters are used. With both full and a knowledge point there are
    // 11 items; a subject with no rows still gets the six fixed ones below.
    for (std::size_t i = 0; i < papers.size() && i < 2; ++i) {
      Json item{{"category", "paper"},
                {"title", "真题解析：" + textOf(papers[i]["name"])},
                {"format", "pdf"},
                {"previewUrl", pdf},
                {"testPaperId", papers[i]["id"]},
                {"tags", Json::array({"真题", "解析"})}};
      if (i == 0) item["thumbnailUrl"] = cover;
      add("paper-" + std::to_string(i + 1), std::move(item), "sample.pdf");
    }
    for (std::size_t i = 0; i < chapters.size() && i < 2; ++i) {
      // The first has no preview address: its preview asks for the download address.
      Json item{{"category", "chapter"}, {"title", "章节讲义：" + textOf(chapters[i]["name"])}, {"format", "pdf"},
                {"chapterId", chapters[i]["id"]}, {"tags", Json::array({"讲义"})}};
      if (i == 1) item["previewUrl"] = pdf;
      add("chapter-" + std::to_string(i + 1), std::move(item), "sample.pdf");
    }
    if (!points.empty()) {
      add("knowledge-1",
          Json{{"category", "knowledge"}, {"title", "知识点卡片：" + textOf(points[0]["name"])}, {"format", "image"},
               {"thumbnailUrl", cover}, {"previewUrl", cover}, {"knowledgePointId", points[0]["id"]}},
          "cover.png");
    }
    add("sprint", Json{{"category", "sprint"}, {"title", "考前冲刺卷"}, {"subtitle", "最后一周"}, {"format", "pdf"},
                       {"previewUrl", pdf}, {"order", -1}, {"tags", Json::array({"冲刺", "押题"})}},
        "sample.pdf");
    add("fill-blank", Json{{"category", "fill_blank"}, {"title", "核心考点填空"}, {"format", "pdf"}, {"order", 1},
                           {"previewUrl", pdf}},
        "sample.pdf");
    add("mind-map", Json{{"category", "mind_map"}, {"title", "知识体系思维导图"}, {"format", "image"}, {"order", 1},
                         {"thumbnailUrl", cover}, {"previewUrl", cover}, {"tags", Json::array({"导图"})}},
        "cover.png");
    add("audio", Json{{"category", "other"}, {"title", "第一讲 音频精讲"}, {"format", "html"}, {"order", 1},
                      {"previewUrl", guide}, {"tags", Json::array({"音频"})}},
        "guide.html");
    add("guide", Json{{"category", "other"}, {"title", "备考指南"}, {"format", "html"}, {"order", 2},
                      {"previewUrl", guide}, {"hasPreview", true}},
        "guide.html");
    // The empty file name goes with hasDownload being false: the manifest tells the client, and
    // downloadUrl() refuses if asked anyway.
    add("online-only", Json{{"category", "other"}, {"title", "官方教程（仅在线阅读）"}, {"format", "pdf"}, {"order", 3},
                            {"previewUrl", pdf}, {"hasDownload", false}},
        "");
    return out;
  }

  // list() needs this check because materials() gives the fixed items even for a subject that does
  // not exist.
  bool knownSubject(const std::string& subjectId) const {
    return !server_.seedBank().rows("SELECT id FROM Subject WHERE id = ?", {subjectId}).empty();
  }

  ServerReply list(const ServerRequest& request) const {
    const std::string subjectId = request.text("subjectId").toStdString();
    if (!knownSubject(subjectId)) return ServerReply::refuse(QStringLiteral("科目不存在"));
    Json items = Json::array();
    for (const Material& m : materials(subjectId)) items.push_back(m.item);
    Json categories = Json::array();
    // The list does not depend on the items, so "chapter" is there even for a subject without
    // chapters. A category used in materials() needs its key here as well.
    for (const char* key : {"paper", "chapter", "knowledge", "sprint", "fill_blank", "mind_map", "other"}) {
      categories.push_back(Json{{"key", key}});
    }
    return ServerReply::ok(Json{{"subjectId", subjectId},
                                {"version", "1"},
                                {"updatedAt", kManifestDate},
                                {"categories", categories},
                                {"items", items}});
  }

  // Rebuilds the materials subject by subject until an id matches, so the subject need not be cut
  // out of the id, which may hold dashes of its own. Built ids contain a dash, so an empty id
  // finds nothing.
  std::optional<Material> findMaterial(const std::string& id) const {
    for (const Json& subject : server_.seedBank().rows("SELECT id FROM Subject")) {
      for (Material& m : materials(textOf(subject["id"]))) {
        if (textOf(m.item["id"]) == id) return std::move(m);
      }
    }
    return std::nullopt;
  }

  ServerReply downloadUrl(const ServerRequest& request) const {
    const auto material = findMaterial(request.text("resourceId").toStdString());
    if (!material) return ServerReply::refuse(QStringLiteral("资料不存在"));
    if (material->file.empty()) return ServerReply::refuse(QStringLiteral("该资料暂不提供下载"));
    return ServerReply::ok(Json{{"url", fileUrl(material->file).toStdString()}});
  }

  DevServer& server_;
};

}  // namespace

// The route handlers capture the area's `this`, so the area is handed to the server instead of
// living on this function's stack.
void installPdfResourceRoutes(DevServer& server) { server.keep(std::make_unique<PdfResourceArea>(server)).install(); }

}  // namespace pellbrook::devserver
