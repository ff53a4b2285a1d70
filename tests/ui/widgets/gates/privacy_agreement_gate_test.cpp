/*
 * Runs the agreement gate against a real preferences store and checks the stored flag beside the
 * state the gate shows. ensureAgreement() comes first and ends the loading state; from there
 * acceptAndStore() opens the app, decline() calls the quit callback, and openDocument() hides the
 * dialog until documentClosed(). The last test loads the QML link text on its own and checks which
 * title and address each link emits.
 */
#include "ui/widgets/gates/privacy_agreement_gate_model.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"

#include "ui/widgets/gates/agreement_links.h"

#include "data/storage/preferences_provider.h"
#include "data/storage/storage_service.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

class PrivacyGateTest : public ::testing::Test {
 protected:
  // Members are built in the order declared, so the folder must come before the store, the store
  // before the container and the container before the gate. The store is shared with the
  // container, so the tests see what the gate writes.
  test::TempDataFolder folder;
  std::shared_ptr<PreferencesStore> prefs = folder.openPreferences();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, prefs)});
  int quits = 0;
  // Counts requests to quit instead of ending the test process.
  PrivacyAgreementGateModel gate{container, [this] { ++quits; }};
};

TEST_F(PrivacyGateTest, AMissingFlagIsStoredAsFalseAndTheDialogShows) {
  EXPECT_TRUE(gate.loading());
  test::waitFor(gate.ensureAgreement());
  EXPECT_FALSE(gate.loading());
  EXPECT_TRUE(gate.showDialog());
  EXPECT_FALSE(gate.accepted());
  EXPECT_EQ(prefs->getBool(StorageService::kPrivacyAgreementAcceptedKey), false);

  test::waitFor(gate.acceptAndStore());
  EXPECT_TRUE(gate.accepted());
  EXPECT_FALSE(gate.showDialog());
  EXPECT_EQ(prefs->getBool(StorageService::kPrivacyAgreementAcceptedKey), true);
}

TEST_F(PrivacyGateTest, AnAcceptedFlagShowsTheAppAtOnce) {
  // The fixture has already built the gate, so this also shows that the flag is read after
  // construction.
  prefs->setBool(StorageService::kPrivacyAgreementAcceptedKey, true);
  test::waitFor(gate.ensureAgreement());
  EXPECT_TRUE(gate.accepted());
  EXPECT_FALSE(gate.showDialog());
}

TEST_F(PrivacyGateTest, DeclineQuitsAndStoresNothing) {
  test::waitFor(gate.ensureAgreement());
  gate.decline();
  EXPECT_EQ(quits, 1);
  // The false here was stored by ensureAgreement(); declining leaves it as it was.
  EXPECT_EQ(prefs->getBool(StorageService::kPrivacyAgreementAcceptedKey), false);
  EXPECT_FALSE(gate.accepted());
}

TEST_F(PrivacyGateTest, TheDocumentsLiveOnTheFileServer) {
  EXPECT_EQ(AgreementLinks::agreementUrl().path(), "/ql/app_ql_agreement.html");
  EXPECT_EQ(AgreementLinks::privacyUrl().path(), "/ql/app_ql_privacy.html");
  EXPECT_EQ(AgreementLinks::privacyUrl().scheme(), "https");
}

TEST_F(PrivacyGateTest, ADocumentOpensOnTheGatesNavigatorWithTheDialogHiddenUntilItCloses) {
  test::waitFor(gate.ensureAgreement());
  // Hiding the dialog now would strand the user, as no receiver would call documentClosed() to
  // bring it back.
  gate.openDocument("《用户协议》", AgreementLinks::agreementUrl());
  EXPECT_TRUE(gate.showDialog()) << "no navigator listens: nothing opens, the dialog stays";

  QList<std::pair<QString, QUrl>> opened;
  QObject::connect(&gate, &PrivacyAgreementGateModel::documentRequested,
                   [&](const QString& title, const QUrl& url) { opened.append({title, url}); });
  gate.openDocument("《用户协议》", AgreementLinks::agreementUrl());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, "《用户协议》");
  EXPECT_EQ(opened[0].second, AgreementLinks::agreementUrl());
  EXPECT_FALSE(gate.showDialog());
  EXPECT_FALSE(gate.accepted());

  gate.documentClosed();
  EXPECT_TRUE(gate.showDialog());
}

TEST(AgreementLinksText, EachLinkOpensItsDocumentWithItsLabel) {
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Pellbrook
AgreementLinksText {
    width: 300
    property var opened: []
    onOpen: (title, url) => opened = opened.concat([title + "|" + url])
})", QUrl());
  std::unique_ptr<QQuickItem> links(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(links) << component.errorString().toStdString();
  for (const char* name : {"agreementLink", "privacyLink"}) {
    auto* link = test::findQuickItem(links.get(), QString::fromLatin1(name));
    ASSERT_NE(link, nullptr) << name;
    // Calls tap by name through the meta-object, so the links need no window or pointer events. On
    // the same thread the call runs at once, and opened is filled before it is read.
    QMetaObject::invokeMethod(link, "tap");
  }
  const QStringList opened = links->property("opened").toStringList();
  EXPECT_EQ(opened, (QStringList{"《用户协议》|" + AgreementLinks::agreementUrl().toString(),
                                 "《隐私政策》|" + AgreementLinks::privacyUrl().toString()}));
}

}  // namespace
