#pragma once
// The updater's command line as an option map.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellbrook::updater {

// Option name (with its leading "--") to value. Ordered by UTF-16 code units,
// which is the order in which the broker passes the options on.
using UpdaterOptions = std::map<std::u16string, std::u16string, std::less<>>;

inline constexpr std::u16string_view kBrokerFlag = u"--broker";
inline constexpr std::u16string_view kWorkerFlag = u"--worker";
inline constexpr std::u16string_view kSelfTestFlag = u"--self-test";
inline constexpr std::u16string_view kJobDirOption = u"--job-dir";

// Arguments as the system splits the command line, the program first.
// A flag word is stored as "1"; any other argument takes the next one as its
// value, verbatim; a name without a value at the end is dropped.
UpdaterOptions parseUpdaterArguments(const std::vector<std::u16string>& arguments);

// The option's value; an absent or empty value fails with "Missing update argument".
std::u16string requireOption(const UpdaterOptions& options, std::u16string_view name);

bool hasOption(const UpdaterOptions& options, std::u16string_view name);

}  // namespace pellbrook::updater
