/*
 * Pins down how sign-in providers are named, parsed and switched on by a server reply, and what
 * the ready-made adapter and the failure types hand back. The tables drive plain functions
 * directly; only the adapter's answers are tasks, which test::waitFor runs to their end. Nothing
 * is shared between the tests, so each can run alone.
 */
#include "core/auth/external_auth.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "support/qt_printers.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using P = ExternalAuthProvider;

TEST(ExternalAuthProviderTest, NamesAndParsing) {
  struct Case {
    P provider;
    const char* apiName;
    const char* displayName;
  };
  const std::vector<Case> cases = {
      {P::wechat, "WECHAT", "微信"},   {P::huawei, "HUAWEI", "华为账号"}, {P::honor, "HONOR", "荣耀账号"},
      {P::xiaomi, "XIAOMI", "小米账号"}, {P::oppo, "OPPO", "欢太账号"},   {P::vivo, "VIVO", "vivo账号"},
      {P::apple, "APPLE", "Apple"},
  };
  // The size is asserted first because the loop uses the table's index on the provider list; a
  // shorter list would otherwise be read past its end. The table's order is part of the
  // expectation.
  ASSERT_EQ(allExternalAuthProviders().size(), qsizetype(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(allExternalAuthProviders()[qsizetype(i)], c.provider) << "order at " << i;
    EXPECT_EQ(apiName(c.provider), QString::fromUtf8(c.apiName));
    EXPECT_EQ(displayName(c.provider), QString::fromUtf8(c.displayName));
    EXPECT_EQ(tryParseExternalAuthProvider(QString::fromUtf8(c.apiName)), c.provider) << "the API name parses back";
  }

  struct ParseCase {
    std::optional<QString> text;
    std::optional<P> expected;
  };
  // Outer whitespace and letter case are ignored, but the rest must be the exact API name: "
  // WeChat " parses, while "we chat" with its inner space and the other spelling "weixin" do not.
  // No text and empty text both give no provider.
  const std::vector<ParseCase> parses = {
      {QStringLiteral("  WeChat "), P::wechat},
      {QStringLiteral("vivo"), P::vivo},
      {QStringLiteral("\tHonor\n"), P::honor},
      {QStringLiteral("weixin"), std::nullopt},
      {QStringLiteral("we chat"), std::nullopt},
      {QStringLiteral(""), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : parses) {
    EXPECT_EQ(tryParseExternalAuthProvider(c.text), c.expected) << c.text.value_or("<none>").toStdString();
  }
}

TEST(ExternalAuthCapabilitiesTest, OnlyProvidersWhoseValueIsTheBoolTrueAreEnabled) {
  struct Case {
    const char* what;
    Json reply;
    QSet<P> enabled;
  };
  // The value must be a JSON bool, so "true" and 1 leave huawei and honor off. Keys are trimmed
  // and matched without regard to case, as " Vivo " and "APPLE" show. A reply of the wrong shape
  // gives an empty set, not an error.
  const std::vector<Case> cases = {
      {"mixed values and case",
       Json{{"providers", {{"wechat", true}, {"huawei", "true"}, {"APPLE", true}, {"honor", 1}, {"xiaomi", false}}}},
       {P::wechat, P::apple}},
      {"inside data", Json{{"success", true}, {"data", {{"providers", {{" Vivo ", true}}}}}}, {P::vivo}},
      {"data not a map keeps the top level", Json{{"data", "x"}, {"providers", {{"oppo", true}}}}, {P::oppo}},
      {"unknown names are skipped", Json{{"providers", {{"qq", true}, {"wechat", true}}}}, {P::wechat}},
      {"providers a list", Json{{"providers", Json::array({"wechat"})}}, {}},
      {"no providers", Json{{"success", true}}, {}},
      {"not a map", Json::array({1, 2}), {}},
      {"null", Json(), {}},
  };
  for (const auto& c : cases) {
    const auto capabilities = ExternalAuthCapabilities::fromResponse(c.reply);
    EXPECT_EQ(capabilities.enabled, c.enabled) << c.what;
    // Walks the whole provider list, so providers that the reply never named must answer false as
    // well.
    for (const auto provider : allExternalAuthProviders()) {
      EXPECT_EQ(capabilities.isEnabled(provider), c.enabled.contains(provider)) << c.what;
    }
  }
}

TEST(AuthorizedExternalLoginAdapterTest, HandsOutTheCredentialItHolds) {
  const ExternalAuthCredential credential{P::apple, QStringLiteral("code-1"), std::nullopt, QStringLiteral("token"),
                                          QStringLiteral("user-1")};
  AuthorizedExternalLoginAdapter adapter(credential);
  EXPECT_TRUE(test::waitFor(adapter.isAvailable()));
  EXPECT_EQ(test::waitFor(adapter.authorize()), credential);
  EXPECT_EQ(test::waitFor(adapter.authorize()), credential) << "again: the credential stays";
}

TEST(ExternalAuthorizationFailuresTest, CancellationHasItsFixedText) {
  EXPECT_EQ(ExternalAuthorizationCancelled().message(), "已取消授权");
  EXPECT_EQ(ExternalAuthorizationUnavailable(QStringLiteral("不可用")).message(), "不可用");
}

}  // namespace
}  // namespace pellbrook
