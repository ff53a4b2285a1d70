#pragma once

// Reading a decoded reply (ApiResponse::data after the reply step): did the
// server say yes, and in which words. One rule each; the named variants are
// the replies some callers must read differently.

#include <QString>

#include <initializer_list>
#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// The server said yes: the reply is an object whose `success` is the boolean
// true. (A reply with `code` and `msg` has been normalised to carry it.)
bool succeeded(const Json& reply);
// The server's own yes or no: `success` when it is a boolean; none when the
// reply says neither (for callers that must tell a refusal from a reply that
// tells nothing, such as the answer outbox).
std::optional<bool> statedSuccess(const Json& reply);
// Also yes when `code` is the number 0: for replies that may arrive without
// `success` (the account endpoints, phone binding, the study-material lists).
bool succeededOrCodeZero(const Json& reply);
// The daily check-in's reading: also yes when the integer part of a numeric
// `code` is 0.
bool succeededOrWholeCodeZero(const Json& reply);

// The reply's `data` (null when there is none).
Json replyData(const Json& reply);

// For replies whose envelope keys may come capitalised (the study journey):
// yes when the first present of `Success`, `success` is true, else when the
// first present of `Code`, `code` is the number 0 (so `success` false with
// `code` 0 is a yes: the code decides whenever the flag is not true).
bool succeededEitherCase(const Json& reply);
// The first present of `Data`, `data`; null when there is none.
Json replyDataEitherCase(const Json& reply);
// The first present of `Message`, `msg`, `message` in its text form; "" when none.
QString serverMessageEitherCase(const Json& reply);

// The one "throw unless the server said yes": the reply's `data` when it
// succeeded, else a ServiceError in the server's words (serverMessage), or in
// `fallback` when it gave none. Pages word the error through
// friendlyErrorMessage; a refusal is never read as an empty result.
Json requireSucceeded(const Json& reply, const QString& fallback);
// The same yes and words, for a flat reply whose payload sits beside
// `success` instead of in `data` (an attempt's detail, the AI practice ids):
// the reply itself.
Json requireSucceededFlat(const Json& reply, const QString& fallback);
// As requireSucceeded, and a yes without `data` (or with a null one) is no
// answer either: it throws in the same words (the resource market's lists).
Json requireSucceededWithData(const Json& reply, const QString& fallback);
// A yes whose payload is an object in `msg` (a bought resource): that object.
// Anything else throws in `msg`'s text form without its spaces, or `fallback`
// when that is blank or there is no `msg`.
Json requireSucceededPayloadInMsg(const Json& reply, const QString& fallback);
// As requireSucceeded, the server's words read `message` first (the past-paper
// list).
Json requireSucceededPreferringMessage(const Json& reply, const QString& fallback);
// For replies that may say yes by `code` 0 alone (phone binding): the whole
// reply when the server accepted it (succeededOrCodeZero), else a ServiceError
// in serverMessagePreferringMessage's words (`fallback` for a reply that is
// not an object).
Json requireSucceededOrCodeZero(const Json& reply, const QString& fallback);
// The study materials' rule: as requireSucceededOrCodeZero, except that an
// object carrying neither `success` nor `code` is a bare payload and counts as
// yes. Gives the payload: `data` when it is an object, else the reply itself.
Json requireSucceededOrUnenveloped(const Json& reply, const QString& fallback);
// The must-study decks' rule: the same yes and payload as
// requireSucceededOrUnenveloped, but a refusal is worded exactly as sent:
// `message` when it is not null, else `msg`, else `fallback` (an empty text
// of the server's stays empty, it is not replaced).
Json requireSucceededOrUnenvelopedVerbatim(const Json& reply, const QString& fallback);
// The account service's rule: the whole reply when the server accepted it
// (succeededOrCodeZero), else a ServiceError in accountServerMessage's words
// (`fallback` for a reply that is not an object).
Json requireAccountSuccess(const Json& reply, const QString& fallback);
// The daily check-in's "throw unless yes": succeededOrWholeCodeZero, else
// ServiceError in the words of serverMessageOrError.
void requireSucceededOrWholeCodeZero(const Json& reply, const QString& fallback);

// The daily check-in's dashboard, feed, leaderboard, like and reset: yes only
// when `code` is the integer 0 (a missing code counts as -1; 0.0 and "0" say
// no). Gives `data` when it is an object, else an empty object; a refusal
// throws ServiceError in `msg` exactly as sent, or in `fallback` when there is
// none (or the reply is no object).
Json requireIntegerCodeZero(const Json& reply, const QString& fallback);

// Readers that degrade: a refusal reads as nothing instead of failing, for
// figures a page shows as 0 rather than as an error.
// The reply's `data` (null when there is none) when the server said yes; none
// when it said no.
std::optional<Json> dataWhenSucceeded(const Json& reply);
// The whole reply when the server said yes, for a flat reply whose payload sits
// beside `success` (a favourite's new state, an exam's answers); none when it
// said no.
std::optional<Json> flatWhenSucceeded(const Json& reply);
// The mock-exam service's envelope: `data` (null included) when `code` is
// the number 0 and the key `data` is present; none otherwise (`{"code": 0}`
// alone is no answer).
std::optional<Json> dataWhenCodeZero(const Json& envelope);

// A payload that may come bare (the daily check-in): `data` when it is an
// object; else, when the reply itself carries every key of `bareKeys`, the
// reply without its envelope keys (`code`, `msg`, `message`, `success`; a
// `data` that is no object stays); none otherwise.
std::optional<Json> dataObjectOrBareReply(const Json& reply, std::initializer_list<const char*> bareKeys);
// A count the server said yes to: `key` of the reply, else of its `data`, as a
// whole number of any kind; 0 for a refusal and for a count that is missing,
// unreadable or below 1 (the unread-message count).
int countOrZero(const Json& reply, const char* key);

// The server's words: the first of `msg` and `message` that is present and not
// null, as text (a text as it is, anything else in its JSON form), trimmed;
// `fallback` when there is none or it is blank.
QString serverMessage(const Json& reply, const QString& fallback);
// The same, `message` before `msg`.
QString serverMessagePreferringMessage(const Json& reply, const QString& fallback);
// The same as serverMessage, with `error` after `msg` and `message`.
QString serverMessageOrError(const Json& reply, const QString& fallback);
// The account service's reading: `message`, else `msg`, else `code` (so a bare
// numeric code reads as its number); the text "null" counts as blank.
QString accountServerMessage(const Json& reply, const QString& fallback);

}  // namespace pellbrook
