// Uploading a resource: the screenshot picker opens over the filled form and
// closes again, the form as it was.
#include <QDir>
#include <QImage>

#include "roads/road.h"

namespace pellbrook::roads {
namespace {

TEST_F(RoadTest, TheUploadFormsScreenshotPickerOpensInThePicturesFolderAndClosesKeepingTheForm) {
  // A screenshot waiting in the user's pictures folder.
  const QString pictures = road.homeFolder() + QStringLiteral("/Pictures");
  ASSERT_TRUE(QDir().mkpath(pictures));
  QImage shot(64, 48, QImage::Format_RGB32);
  shot.fill(Qt::darkCyan);
  ASSERT_TRUE(shot.save(pictures + QStringLiteral("/网盘截图.png")));
  road.start();
  road.registerAndSignIn("13700000004", "road-pass-4", "上传同学");
  road.openTab("互助");
  road.click("上传资源");
  road.waitFor("云盘截图");
  road.type("请输入标题(6-30)", "软考真题合集下载");
  road.click("云盘截图");
  road.waitFor("选择云盘截图");
  road.waitFor("上一级");
  road.waitForContaining("网盘截图.png");
  road.click("取消");
  road.waitGone("选择云盘截图");
  road.waitFor("提交");
  road.waitFor("软考真题合集下载");
  road.back();
  road.waitFor("我的金币");
}

}  // namespace
}  // namespace pellbrook::roads
