/*
 * Pins what the update panel says and allows for a given UpdateSnapshot, without any QML. Almost
 * every check builds a model, hands it one snapshot and reads the derived texts and flags. Most of
 * these follow from the state, but in the ready state the message and the waiting flag also decide
 * the wording. Brightness is separate from the snapshot and is tested by itself.
 */
#include "ui/update_dialog/update_panel_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace pellbrook;

namespace {

using S = UpdateState;

// The default size makes exactly 10.0 MB, and the default notes contain an empty line and padded
// text for the release notes test.
UpdateManifest manifest(qint64 size = 10 * 1048576, QString notes = QStringLiteral("一\n\n  二  \n")) {
  UpdateManifest m;
  m.versionName = QStringLiteral("2025.03.07");
  m.versionCode = 12;
  m.size = size;
  m.releaseNotes = std::move(notes);
  return m;
}

std::unique_ptr<UpdatePanelModel> modelFor(UpdateSnapshot snapshot) {
  auto model = std::make_unique<UpdatePanelModel>();
  model->setSnapshot(std::move(snapshot));
  return model;
}

TEST(UpdatePanelModelTest, TextsAndButtonsByState) {
  struct Case {
    UpdateSnapshot snapshot;
    const char* title;
    const char* subtitle;
    const char* secondary;
    const char* primary;  // "" when hidden
    bool details;
    bool progress;
  };
  // Four rows share the ready state and differ only in message or waiting flag, yet each expects
  // its own subtitle. Failure details show for failed and for a ready snapshot whose message says
  // the installation did not start, but not for a cancelled upgrade.
  const std::vector<Case> cases = {
      {{S::idle, "当前已是最新版本"}, "当前已是最新版本", "你正在使用 Windows 最新版本。", "关闭", "检查更新", false, false},
      {{S::checking, ""}, "正在检查更新", "正在获取 Windows 最新版本。", "稍后", "", false, true},
      {{S::downloading, ""}, "正在下载新版本", "更新在后台下载，你可以继续学习。", "稍后", "", false, true},
      {{S::verifying, ""}, "正在校验安装包", "正在确认文件完整性，请稍候。", "稍后", "", false, true},
      {{S::ready, "新版已下载，重启后完成升级"}, "新版本已准备好", "更新已下载完成，重启后即可使用。", "稍后", "重启升级", false, false},
      {{S::ready, "请先完成学习或机考并退出当前页面，随后自动升级", std::nullopt, 0, true}, "新版本已准备好",
       "当前操作结束后，将继续为你升级。", "稍后", "重启升级", false, false},
      {{S::ready, "升级已取消，应用继续运行"}, "新版本已准备好", "升级已取消，你可以继续使用当前版本。", "稍后", "重启升级", false, false},
      {{S::ready, "安装未开始：等待管理员确认超时"}, "新版本已准备好", "安装未开始，当前版本仍可使用。", "稍后", "重启升级", true, false},
      {{S::installing, ""}, "正在准备升级", "请在系统窗口确认，授权后应用将重启。", "关闭", "等待确认", false, false},
      {{S::succeeded, ""}, "升级已完成", "新版本已安装完成。", "关闭", "检查更新", false, false},
      {{S::failed, "更新失败：更新清单过大"}, "更新暂未完成", "请稍后重试，当前版本仍可正常使用。", "关闭", "重试", true, false},
  };
  for (const auto& c : cases) {
    const auto model = modelFor(c.snapshot);
    // The message is part of the label because the state name alone would not tell the ready rows
    // apart.
    const auto label = model->stateName().toStdString() + " / " + c.snapshot.message.toStdString();
    EXPECT_EQ(model->title(), QString::fromUtf8(c.title)) << label;
    EXPECT_EQ(model->subtitle(), QString::fromUtf8(c.subtitle)) << label;
    EXPECT_EQ(model->secondaryText(), QString::fromUtf8(c.secondary)) << label;
    EXPECT_EQ(model->primaryText(), QString::fromUtf8(c.primary)) << label;
    // A hidden button is expressed twice, by an empty text and by primaryVisible, and the two must
    // agree.
    EXPECT_EQ(model->primaryVisible(), *c.primary != '\0') << label;
    EXPECT_EQ(model->showFailureDetails(), c.details) << label;
    EXPECT_EQ(model->showProgress(), c.progress) << label;
    // Installing is the one state that locks the panel: it cannot be closed and both buttons are
    // disabled. primaryEnabled stays true even where the button is hidden, as in checking, so it
    // says nothing about visibility.
    const bool installing = c.snapshot.state == S::installing;
    EXPECT_EQ(model->closable(), !installing) << label;
    EXPECT_EQ(model->secondaryEnabled(), !installing) << label;
    EXPECT_EQ(model->primaryEnabled(), !installing) << label;
  }
}

// "失败详情" says in Chinese what went wrong; a technical text (a network
// library's words) is only logged, by the service.
TEST(UpdatePanelModelTest, FailureDetailsAreWordedForUsers) {
  struct Case {
    UpdateSnapshot snapshot;
    const char* details;
  };
  // The part before the colon is kept and only the reason is reworded. English network errors
  // become advice to check the connection, other English texts a plain request to retry, and
  // Chinese reasons pass through unchanged.
  const std::vector<Case> cases = {
      {{S::failed, "更新失败：Connection refused"}, "更新失败：网络连接失败，请检查网络后重试"},
      {{S::failed, "更新失败：SocketException: Host updates.example.com not found"}, "更新失败：网络连接失败，请检查网络后重试"},
      {{S::failed, "更新失败：Unknown error in the updater"}, "更新失败：请稍后重试"},
      {{S::failed, "更新失败：请求超时"}, "更新失败：请求超时"},
      {{S::failed, "更新失败：更新清单过大"}, "更新失败：更新清单过大"},
      {{S::ready, "安装未开始：Update parent does not match installation directory"}, "安装未开始：请稍后重试"},
      {{S::ready, "安装未开始：等待管理员确认超时"}, "安装未开始：等待管理员确认超时"},
  };
  for (const auto& c : cases) {
    const auto model = modelFor(c.snapshot);
    EXPECT_TRUE(model->showFailureDetails()) << c.snapshot.message.toStdString();
    EXPECT_EQ(model->failureDetails(), QString::fromUtf8(c.details)) << c.snapshot.message.toStdString();
  }
}

TEST(UpdatePanelModelTest, VersionCardAndProgress) {
  // One byte over half of 10485760: the text still says 50%, and the tolerance on progressValue
  // absorbs the extra byte.
  auto downloading = modelFor({S::downloading, "", manifest(), 5 * 1048576 + 1, false});
  EXPECT_EQ(downloading->versionName(), "2025.03.07");
  EXPECT_EQ(downloading->versionCodeText(), "版本 12");
  EXPECT_EQ(downloading->cardStatusText(), "下载中");
  EXPECT_EQ(downloading->sizeText(), "50% · 10.0 MB");
  EXPECT_FALSE(downloading->progressIndeterminate());
  EXPECT_NEAR(downloading->progressValue(), 0.5, 0.001);

  // Twice the manifest's size has been received, which would read 200% without the limit.
  auto overshoot = modelFor({S::downloading, "", manifest(), 20 * 1048576, false});
  EXPECT_EQ(overshoot->sizeText(), "100% · 10.0 MB") << "held between 0 and 1";

  // While verifying, the received count of 0 must not turn into "0%": the size stands alone and
  // the bar runs without a value.
  auto verifying = modelFor({S::verifying, "", manifest(), 0, false});
  EXPECT_EQ(verifying->cardStatusText(), "校验中");
  EXPECT_EQ(verifying->sizeText(), "10.0 MB");
  EXPECT_TRUE(verifying->progressIndeterminate());

  EXPECT_EQ(modelFor({S::ready, "", manifest()})->cardStatusText(), "已下载并校验");
  EXPECT_EQ(modelFor({S::failed, "", manifest()})->cardStatusKind(), "failed");
  EXPECT_FALSE(modelFor({S::idle, ""})->hasManifest());
  EXPECT_TRUE(modelFor({S::checking, ""})->progressIndeterminate());
}

TEST(UpdatePanelModelTest, EmblemAndBadge) {
  EXPECT_EQ(modelFor({S::failed, ""})->emblem(), "warning");
  EXPECT_TRUE(modelFor({S::failed, ""})->emblemFailed());
  EXPECT_EQ(modelFor({S::downloading, ""})->emblem(), "system_update");
  EXPECT_EQ(modelFor({S::idle, ""})->emblem(), "task_alt");
  EXPECT_FALSE(modelFor({S::idle, ""})->successBadge());
  EXPECT_TRUE(modelFor({S::installing, ""})->successBadge());
}

TEST(UpdatePanelModelTest, ReleaseNotesSkipBlankLines) {
  // Lines are trimmed as well as filtered, so the padded second note comes out bare.
  EXPECT_EQ(modelFor({S::ready, "", manifest()})->releaseNotes(), QStringList({"一", "二"}));
  // Notes of nothing but whitespace give an empty list, not a list of empty strings.
  EXPECT_TRUE(modelFor({S::ready, "", manifest(1, QStringLiteral(" \n\n\t"))})->releaseNotes().isEmpty());
}

TEST(UpdatePanelModelTest, BrightnessToggleIsThePanelsOwnAndForgotten) {
  UpdatePanelModel model;
  QSignalSpy spy(&model, &UpdatePanelModel::brightnessChanged);
  EXPECT_FALSE(model.dark());
  EXPECT_EQ(model.brightnessTooltip(), "切换深色");
  model.toggleBrightness();
  EXPECT_TRUE(model.dark());
  EXPECT_EQ(model.brightnessTooltip(), "切换浅色");
  // The override already shows dark, so this changes nothing visible yet; it matters once the
  // override is dropped.
  model.setAppDark(true);
  // Flips what is currently shown, dark to light, rather than the app's own setting.
  model.toggleBrightness();
  EXPECT_FALSE(model.dark()) << "the override wins over the app";
  model.resetBrightness();
  EXPECT_TRUE(model.dark()) << "back to following the app";
  // The calls are toggle, setAppDark, toggle and reset. Only three of them change dark(), but four
  // signals are expected, so listeners must not take a signal as proof of a new value.
  EXPECT_EQ(spy.count(), 4);
}

}  // namespace
