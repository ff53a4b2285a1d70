#include "ui/widgets/gates/privacy_agreement_gate_model.h"

#include <gtest/gtest.h>

#include "data/providers/preferences_provider.h"
#include "data/services/storage_service.h"
#include "support/temp_data_folder.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

class PrivacyGateTest : public ::testing::Test {
 protected:
  test::TempDataFolder folder;
  std::shared_ptr<PreferencesStore> prefs = folder.openPreferences();
  std::shared_ptr<state::Container> container = std::make_shared<state::Container>(
      std::vector<state::Override>{state::overrideWithValue(sharedPreferencesProvider, prefs)});
  int quits = 0;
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
  prefs->setBool(StorageService::kPrivacyAgreementAcceptedKey, true);
  test::waitFor(gate.ensureAgreement());
  EXPECT_TRUE(gate.accepted());
  EXPECT_FALSE(gate.showDialog());
}

TEST_F(PrivacyGateTest, DeclineQuitsAndStoresNothing) {
  test::waitFor(gate.ensureAgreement());
  gate.decline();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(prefs->getBool(StorageService::kPrivacyAgreementAcceptedKey), false);
  EXPECT_FALSE(gate.accepted());
}

TEST_F(PrivacyGateTest, TheDocumentsLiveOnTheFileServer) {
  EXPECT_EQ(PrivacyAgreementGateModel::agreementUrl().path(), "/ql/app_ql_agreement.html");
  EXPECT_EQ(PrivacyAgreementGateModel::privacyUrl().path(), "/ql/app_ql_privacy.html");
  EXPECT_EQ(PrivacyAgreementGateModel::privacyUrl().scheme(), "https");
}

}  // namespace
