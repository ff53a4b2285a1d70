/*
 * Pins how an argument list becomes a map of options and how a value is then fetched from it.
 * Parsing is lenient in the cases here: unknown names are kept and a name without a value is
 * dropped. Missing or empty values become an error only when requireOption asks for them.
 */
#include "updater_options.h"

#include <gtest/gtest.h>

namespace pellbrook::updater {
namespace {

// `name` serves only as the trace text that identifies a failing case.
struct ParseCase {
  const char* name;
  std::vector<std::u16string> arguments;
  UpdaterOptions expected;
};

// The first argument is skipped as the program. --broker, --worker and --self-test stand alone and
// get the value "1"; another word takes the next argument as its value, whatever that looks like.
// So "u.exe --size --version" gives one option, --size with the value "--version", and no
// --version.
TEST(ParseUpdaterArguments, BuildsTheOptionMap) {
  const ParseCase cases[] = {
      {"no arguments", {}, {}},
      {"program only", {u"updater.exe"}, {}},
      {"the program is never an option", {u"--broker", u"--worker"}, {{u"--worker", u"1"}}},
      {"flags take no value",
       {u"u.exe", u"--broker", u"--job-dir", u"C:\\job"},
       {{u"--broker", u"1"}, {u"--job-dir", u"C:\\job"}}},
      {"all three flags",
       {u"u.exe", u"--self-test", u"--worker", u"--broker"},
       {{u"--broker", u"1"}, {u"--self-test", u"1"}, {u"--worker", u"1"}}},
      {"a flag word after a name is its value", {u"u.exe", u"--installer", u"--broker"}, {{u"--installer", u"--broker"}}},
      {"a name after a name is its value", {u"u.exe", u"--size", u"--version"}, {{u"--size", u"--version"}}},
      {"a trailing name is dropped", {u"u.exe", u"--broker", u"--job-dir"}, {{u"--broker", u"1"}}},
      {"the last of repeated options wins",
       {u"u.exe", u"--size", u"1", u"--size", u"2"},
       {{u"--size", u"2"}}},
      {"flags are case-sensitive", {u"u.exe", u"--Broker", u"x"}, {{u"--Broker", u"x"}}},
      {"unknown names are kept", {u"u.exe", u"--extra", u"v 1"}, {{u"--extra", u"v 1"}}},
      {"an empty value is kept", {u"u.exe", u"--job-dir", u""}, {{u"--job-dir", u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseUpdaterArguments(c.arguments), c.expected);
  }
}

TEST(UpdaterOptions, IterateInCodeUnitOrderWithPrefixesFirst) {
  const auto options = parseUpdaterArguments({u"u.exe", u"--version", u"1", u"--sha256", u"2", u"--job-dir", u"3",
                                              u"--job", u"4", u"--parent-pid", u"5", u"--install-dir", u"6",
                                              u"--installer", u"7", u"--size", u"8", u"--\u00e9", u"9", u"--Z", u"10"});
  std::vector<std::u16string> names;
  for (const auto& [name, value] : options) names.push_back(name);
  const std::vector<std::u16string> expected = {u"--Z",          u"--install-dir", u"--installer", u"--job",
                                                u"--job-dir",    u"--parent-pid",  u"--sha256",    u"--size",
                                                u"--version",    u"--\u00e9"};
  EXPECT_EQ(names, expected);
}

TEST(RequireOption, ReturnsPresentValuesAndRejectsMissingOrEmptyOnes) {
  // --size is present but empty and --version is absent. Both must raise the same text, so a
  // caller cannot tell the two apart.
  const UpdaterOptions options = {{u"--job-dir", u"C:\\job"}, {u"--size", u""}};
  EXPECT_EQ(requireOption(options, u"--job-dir"), u"C:\\job");
  for (const std::u16string_view name : {u"--size", u"--version"}) {
    try {
      requireOption(options, name);
      // Reached only when requireOption returns instead of throwing.
      ADD_FAILURE() << "no error for a missing option";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Missing update argument");
    }
  }
}

}  // namespace
}  // namespace pellbrook::updater
