#include "data/api/api_reply.h"

#include <QStringList>

#include <cstring>

#include "core/json/json_input.h"
#include "utils/log_utils.h"
#include "utils/secure_crypto.h"

namespace pellbrook {
namespace {

QString typeName(const Json& value) { return QString::fromLatin1(value.type_name()); }

// Every reply text passes the depth and size limits: a value nested deeper
// than any real reply would exhaust the stack of whatever walks it.
Json parseText(std::string_view text) { return parseJson(text, json_limits::kReply); }

std::string_view viewOf(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

}  // namespace

std::optional<Json> ApiReply::parseJson(const QByteArray& body) {
  try {
    return parseText(decodeUtf8Strict(body).toStdString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString ApiReply::keysOf(const Json& value) {
  if (!value.is_object()) return QStringLiteral("N/A");
  QStringList keys;
  for (const auto& item : value.items()) keys << QString::fromStdString(item.key());
  return QLatin1Char('[') + keys.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// An "encrypted" text opens to the JSON it holds; a JSON text inside is read
// once more, so the server may send an object or a text holding one. What
// comes out is moved, never copied; `map` is left as it was when this throws.
Json ApiReply::openEnvelope(Json& map) {
  const Json& encrypted = map.at("encrypted");
  if (!encrypted.is_string()) {
    logger().e(QStringLiteral("❌ encrypted 字段不是 String: ") + typeName(encrypted));
    return std::move(map);
  }
  const auto& text = encrypted.get_ref<const std::string&>();
  logger().d(QStringLiteral("🔐 encrypted 长度: %1").arg(text.size()));
  auto opened = secureCrypto().decryptResponse(std::string_view(text));
  if (!opened) {
    logger().w(QStringLiteral("⚠️ 响应解密失败，保留原始数据"));
    return std::move(map);
  }
  if (!opened->is_string()) return std::move(*opened);
  try {
    return parseText(opened->get_ref<const std::string&>());
  } catch (const std::exception& e) {
    logger().w(QStringLiteral("⚠️ 解密后字符串解析 JSON 失败: ") + QString::fromUtf8(e.what()));
    return std::move(*opened);
  }
}

namespace {

// The text of a body that is exactly {"encrypted": "<text>"} (blanks allowed
// between the tokens) where the text is ASCII without an escape or a control
// character (Base64 is), or none. That is what the parser would make of it,
// without walking the long text through the parser first and copying it out
// of the tree after; such a body is valid UTF-8.
std::optional<std::string> envelopeText(const QByteArray& body) {
  const char* at = body.constData();
  const char* const end = at + body.size();
  const auto skipBlanks = [&] {
    while (at != end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
  };
  const auto take = [&](std::string_view token) {
    skipBlanks();
    if (std::size_t(end - at) < token.size() || std::string_view(at, token.size()) != token) return false;
    at += token.size();
    return true;
  };
  if (!take("{") || !take("\"encrypted\"") || !take(":") || !take("\"")) return std::nullopt;
  const char* const start = at;
  const auto* close = static_cast<const char*>(std::memchr(start, '"', std::size_t(end - start)));
  if (!close) return std::nullopt;
  // No early exit: a plain loop over the bytes that the compiler vectorises.
  bool plain = true;
  for (const char* p = start; p != close; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    plain &= c >= 0x20 && c < 0x80 && c != '\\';
  }
  if (!plain) return std::nullopt;
  at = close + 1;
  if (!take("}")) return std::nullopt;
  skipBlanks();
  if (at != end) return std::nullopt;
  return std::string(start, close);
}

}  // namespace

Json ApiReply::decodeBody(const QByteArray& body, const QString& path) {
  // Bytes stay bytes until the parser: large replies are never copied into
  // UTF-16 on the way. The sealed envelope skips the parser but not the size
  // limit; what it opens to is parsed within the limits by the cipher.
  std::optional<std::string> sealed;
  if (std::size_t(body.size()) <= json_limits::kReply.maxBytes) sealed = envelopeText(body);
  if (!sealed && !body.isValidUtf8()) {
    logger().e(QStringLiteral("❌ 响应处理异常: 响应不是有效的 UTF-8"));
    return Json::binary(std::vector<std::uint8_t>(body.begin(), body.end()));
  }
  const bool mayLog = !path.startsWith(QStringLiteral("/v1/auth/"));
  logger().d(QStringLiteral("📏 响应长度: %1 字节").arg(body.size()));
  if (mayLog && logger().enabled(Logger::Level::Debug)) {
    logger().d(QStringLiteral("📦 响应内容: ") + QString::fromUtf8(body.left(800)).left(200) + QStringLiteral("..."));
  }
  Json parsed;
  if (sealed) {
    parsed = Json::object();
    parsed["encrypted"] = std::move(*sealed);
  } else {
    try {
      parsed = parseText(viewOf(body));
    } catch (const std::exception& e) {
      logger().e(QStringLiteral("❌ JSON 解析失败: ") + QString::fromUtf8(e.what()));
      if (mayLog) logger().e(QStringLiteral("❌ 响应内容: ") + QString::fromUtf8(body));
      return Json{{"error", "JSON parse failed"}, {"raw", body.toStdString()}};
    }
  }
  if (parsed.is_object() && parsed.contains("encrypted")) {
    try {
      return openEnvelope(parsed);
    } catch (const std::exception& e) {
      logger().e(QStringLiteral("❌ 解密异常: ") + QString::fromUtf8(e.what()));
      return parsed;
    }
  }
  logger().d(QStringLiteral("🔑 响应键: ") + keysOf(parsed));
  return parsed;
}

Json ApiReply::normalize(const Json& value) { return normalize(Json(value)); }

Json ApiReply::normalize(Json&& value) {
  if (!value.is_object()) return std::move(value);
  const auto code = value.find("code");
  const auto msg = value.find("msg");
  if (code == value.end() || code->is_null() || msg == value.end() || msg->is_null()) return std::move(value);
  Json out = Json::object();
  out["code"] = *code;
  out["msg"] = *msg;
  // 0 and 0.0 count; the text "0" does not.
  out["success"] = code->is_number() && code->get<double>() == 0.0;
  out["message"] = *msg;
  const auto data = value.find("data");
  if (data == value.end() || data->is_null()) return out;
  out["data"] = *data;
  if (data->is_object()) {
    // The copy above keeps `data`; its entries move to the top level.
    for (auto& item : data->items()) out[item.key()] = std::move(item.value());
  }
  return out;
}

Json ApiReply::decodeBusinessError(const QByteArray& body) {
  Json value = parseText(decodeUtf8Strict(body).toStdString());
  if (value.is_object() && value.contains("encrypted") && value["encrypted"].is_string()) {
    const auto opened = secureCrypto().decryptResponse(
        std::string_view(value["encrypted"].get_ref<const std::string&>()));
    if (opened) {
      if (opened->is_string()) {
        value = parseText(opened->get_ref<const std::string&>());
      } else {
        value = *opened;
      }
    }
  }
  return normalize(value);
}

bool ApiReply::saysSignedOut(const Json& data) {
  if (!data.is_object()) return false;
  const auto it = data.find("isLogin");
  return it != data.end() && it->is_boolean() && !it->get<bool>();
}

std::optional<QString> ApiReply::statedAuthErrorCode(const QByteArray& body) {
  const auto parsed = parseJson(body);
  if (parsed && parsed->is_object()) {
    const auto it = parsed->find("code");
    if (it != parsed->end() && it->is_string() && !it->get<std::string>().empty()) {
      return QString::fromStdString(it->get<std::string>());
    }
  }
  return std::nullopt;
}

QString ApiReply::authErrorCode(const QByteArray& body) {
  return statedAuthErrorCode(body).value_or(QStringLiteral("session_revoked"));
}

}  // namespace pellbrook
