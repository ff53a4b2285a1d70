/*
 * Checks that a new Guid prints in the version 4 layout, that the format letters change just
 * hyphens and brackets, and that its text parses back to an equal value.
 */
#include "utils/guid.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using pellbrook::Guid;

TEST(Guid, FormatsAndCompares) {
  const Guid g = Guid::create();
  static const QRegularExpression canonical(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  EXPECT_TRUE(canonical.match(g.toString()).hasMatch()) << g.toString().toStdString();
  EXPECT_EQ(g.toString("N").size(), 32);
  EXPECT_FALSE(g.toString("N").contains('-'));
  EXPECT_EQ(g.toString("B"), "{" + g.text() + "}");
  // 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(g.toString("B").size(), 38);
  EXPECT_EQ(g.toString("P"), "(" + g.text() + ")");
  EXPECT_EQ(g.toString("X"), g.text());
  EXPECT_EQ(g.toString(), g.text());
  EXPECT_EQ(Guid(g.text()), g);
  EXPECT_NE(Guid::create(), g);
  EXPECT_EQ(Guid::newGuidStr().size(), 32);
}
