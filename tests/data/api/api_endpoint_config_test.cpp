/*
 * Checks how the API base URL is picked from candidates, the environment and the build settings,
 * and pins two known signature digests. The resolved URL is static state that outlives a test, so
 * the override test resets it on entry and again before its last check.
 */
#include "data/api/api_endpoint_config.h"

#include <gtest/gtest.h>

#include "core/config/build_settings.h"
#include "data/api/api_signature.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

TEST(ApiEndpointConfigTest, ChoosesTheFirstNonEmptyNormalisedBaseUrl) {
  const QString fallback = QStringLiteral("https://default.example/qlv4");
  struct Case {
    QStringList candidates;
    QString expected;
  };
  // Blanks and trailing slashes are removed before the test for emptiness, so "///" counts as
  // empty: with a null string and "///" as candidates the fallback wins.
  const Case cases[] = {
      {{QStringLiteral(" https://a.example/qlv4/// ")}, QStringLiteral("https://a.example/qlv4")},
      {{QStringLiteral("   "), QStringLiteral("https://b.example/")}, QStringLiteral("https://b.example")},
      {{QString(), QStringLiteral("///")}, fallback},
      {{}, fallback},
  };
  for (const auto& c : cases) EXPECT_EQ(ApiEndpointConfig::choose(c.candidates, fallback), c.expected);
}

TEST(ApiEndpointConfigTest, InitializeStoresTheRunTimeOverride) {
  ApiEndpointConfig::resetForTesting();
  qputenv("PELLBROOK_API_BASE_URL", "http://127.0.0.1:9/qlv4/");
  // Nothing is stored before initialize, yet currentBaseUrl already reads the variable and
  // normalises it.
  EXPECT_FALSE(ApiEndpointConfig::resolvedBaseUrl());
  EXPECT_EQ(ApiEndpointConfig::currentBaseUrl(), QStringLiteral("http://127.0.0.1:9/qlv4"));
  test::waitFor(ApiEndpointConfig::initialize());
  // The variable goes away before the next two checks, so the URL they see can come only from what
  // initialize stored.
  qunsetenv("PELLBROOK_API_BASE_URL");
  EXPECT_EQ(ApiEndpointConfig::resolvedBaseUrl(), QStringLiteral("http://127.0.0.1:9/qlv4"));
  EXPECT_EQ(ApiEndpointConfig::currentBaseUrl(), QStringLiteral("http://127.0.0.1:9/qlv4"));
  ApiEndpointConfig::resetForTesting();
  EXPECT_EQ(ApiEndpointConfig::currentBaseUrl(),
            ApiEndpointConfig::choose({QString::fromUtf8(build::kApiConfiguredBaseUrl)},
                                      ApiEndpointConfig::normalize(QString::fromUtf8(build::kApiBaseUrl))));
}

TEST(ApiSignatureTest, IsTheSaltedMd5OfTheUtf8Text) {
  // md5("abc" + salt) and md5("会话" + salt) under the default salt.
  if (QByteArray(build::kSignatureSalt) != "604217385") GTEST_SKIP() << "a build with its own salt";
  EXPECT_EQ(ApiSignature::generate(QStringLiteral("abc")), QStringLiteral("353341704fe379fa276d07308d149775"));
  EXPECT_EQ(ApiSignature::generate(QStringLiteral("会话")), QStringLiteral("3fbdd7bca48f7276a62051fd14484b37"));
}

}  // namespace
}  // namespace pellbrook
