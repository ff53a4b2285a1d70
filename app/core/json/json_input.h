#pragma once

// The one road from outside text to a Json value. Replies, request bodies,
// the update manifest, the updater's status file and JSON the app stored
// itself all pass here, so a hostile or damaged text is refused before any
// code walks it: at most a fixed nesting depth (a value nested deeper than
// that would exhaust the stack of whatever copies or prints it) and at most
// a byte size chosen per source.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json/json.h"

namespace pellbrook {

struct JsonLimits {
  std::size_t maxBytes = 0;
  int maxDepth = 0;
};

namespace json_limits {
// Far beyond any real document (the deepest the app reads is about ten
// levels) and far below what a recursive copy or dump can take on any thread.
inline constexpr int kMaxDepth = 256;

// A reply of the API server; a question-update page is the largest.
inline constexpr JsonLimits kReply{64u << 20, kMaxDepth};
// The update manifest (read whole only up to this size anyway).
inline constexpr JsonLimits kManifest{64u << 10, kMaxDepth};
// The updater's status.json: one short line.
inline constexpr JsonLimits kStatusFile{64u << 10, kMaxDepth};
// The payload of an access token.
inline constexpr JsonLimits kToken{16u << 10, kMaxDepth};
// JSON the app kept itself (waiting answers, drafts, cached records, question
// content): written by this app, but read back from a file that may be damaged.
inline constexpr JsonLimits kStored{16u << 20, kMaxDepth};
// A request body that a server of ours reads (the route may ask for less).
inline constexpr JsonLimits kRequestBody{32u << 20, kMaxDepth};
}  // namespace json_limits

class JsonInputError : public std::runtime_error {
 public:
  enum class Reason { Syntax, TooDeep, TooLarge };
  JsonInputError(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

// Parses `text` within `limits`; throws JsonInputError (syntax, too deep, too
// large). The depth is checked while the value is built, in the same pass.
Json parseJson(std::string_view text, const JsonLimits& limits);

// The same, none on any failure.
std::optional<Json> tryParseJson(std::string_view text, const JsonLimits& limits) noexcept;

}  // namespace pellbrook
