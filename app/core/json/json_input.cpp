/*
 * Parses JSON text under a size limit and a nesting limit. parseJson() checks the size, then lets
 * the parser feed a builder that counts open containers, and reports each refusal as a
 * JsonInputError with its reason. tryParseJson() wraps it for callers that need only a value or
 * none.
 */
#include "core/json/json_input.h"

#include <nlohmann/detail/input/json_sax.hpp>

namespace pellbrook {
namespace {

// nlohmann's own DOM builder, refusing to open a container beyond the depth
// limit. The parser drives it without recursion, so a refused text costs no
// more stack than an accepted one.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  DepthLimitedBuilder(Json& root, int maxDepth)
      : json_sax_dom_parser<Json>(root, /*allow_exceptions=*/true), maxDepth_(maxDepth) {}

  // The base class's handlers are not virtual. This one is called because sax_parse() is a
  // template on the builder's type, so the builder must be passed as DepthLimitedBuilder. Objects
  // and arrays share one count: with a limit of 2, [[1]] passes and [[[1]]] stops at the third
  // bracket.
  bool start_object(std::size_t length) {
    if (++depth_ > maxDepth_) return tooDeep();
    return json_sax_dom_parser<Json>::start_object(length);
  }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser<Json>::end_object();
  }
  bool start_array(std::size_t length) {
    if (++depth_ > maxDepth_) return tooDeep();
    return json_sax_dom_parser<Json>::start_array(length);
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser<Json>::end_array();
  }

  bool refusedAsTooDeep() const { return tooDeep_; }

 private:
  bool tooDeep() {
    tooDeep_ = true;
    // Returning false makes the parser stop without an exception; the flag records why.
    return false;
  }

  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

Json parseJson(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    throw JsonInputError(JsonInputError::Reason::TooLarge, "JSON text of " + std::to_string(text.size()) +
                                                               " bytes exceeds the limit of " +
                                                               std::to_string(limits.maxBytes));
  }
  Json value;
  DepthLimitedBuilder builder(value, limits.maxDepth);
  bool complete = false;
  try {
    complete = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const nlohmann::json::exception& e) {
    throw JsonInputError(JsonInputError::Reason::Syntax, e.what());
  }
  // Checked before `complete`, which is false after a depth refusal too and would report it as a
  // syntax error.
  if (builder.refusedAsTooDeep()) {
    throw JsonInputError(JsonInputError::Reason::TooDeep,
                         "JSON nested deeper than " + std::to_string(limits.maxDepth) + " levels");
  }
  if (!complete) throw JsonInputError(JsonInputError::Reason::Syntax, "JSON text could not be parsed");
  return value;
}

std::optional<Json> tryParseJson(std::string_view text, const JsonLimits& limits) noexcept {
  try {
    // The reason for a failure is dropped here; running out of memory also becomes none.
    return parseJson(text, limits);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pellbrook
