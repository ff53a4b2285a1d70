// The picker's folder listing: folders first, then pictures, by name; the
// rest and hidden entries left out; the way up; where a pick starts.
#include "ui/widgets/common/image_folder_model.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pellbrook {
namespace {

// The file only has to exist with an ending, so one byte that is no picture will do. ASSERT_TRUE
// returns from this helper alone, which is why it must be void; after a failed open the caller
// still goes on.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("x");
}

// Reads the rows back through count() and nameAt(), so that one comparison checks content and
// order together.
QStringList names(const ImageFolderModel& model) {
  QStringList out;
  for (int i = 0; i < model.count(); ++i) out << model.nameAt(i);
  return out;
}

// Each test gets its own temporary folder, filled afresh with three subfolders and nine files, and
// the folder is deleted with the fixture.
class ImageFolderModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("相册")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("archive")));
    ASSERT_TRUE(root.mkdir(QStringLiteral(".cache")));
    // The names mix upper and lower case, numbers of different length, a hidden picture, a text
    // file and a name without an ending.
    for (const char* name : {"b.png", "A.JPG", "photo10.jpeg", "photo9.webp", "notes.txt", ".hidden.png", "scan.bmp",
                             "anim.gif", "noext"}) {
      touch(root.filePath(QString::fromUtf8(name)));
    }
  }
  QTemporaryDir dir;
};

TEST_F(ImageFolderModelTest, FoldersComeFirstThenPicturesByNameAndNothingElse) {
  ImageFolderModel model;
  // The spy has to be connected before setFolder(), or the signal it counts would already be gone.
  QSignalSpy changed(&model, &ImageFolderModel::folderChanged);
  model.setFolder(dir.path());
  EXPECT_EQ(changed.count(), 1);
  // Case is ignored, or anim.gif would not stand between A.JPG and b.png. Numbers compare by
  // value: 9 comes before 10, where plain character order would put photo10 first.
  EXPECT_EQ(names(model), (QStringList{"archive", "相册", "A.JPG", "anim.gif", "b.png", "photo9.webp", "photo10.jpeg",
                                       "scan.bmp"}));
  // Eight rows less the two folders leave six pictures.
  EXPECT_EQ(model.imageCount(), 6);
  EXPECT_TRUE(model.isFolderAt(0));
  EXPECT_FALSE(model.isFolderAt(2));
  // Rows count folders too: archive is 0, 相册 is 1, A.JPG 2, anim.gif 3, so b.png is row 4.
  EXPECT_EQ(model.fileUrlAt(4), QUrl::fromLocalFile(QDir(dir.path()).filePath("b.png")));
  EXPECT_EQ(model.problem(), QString());
  // Outside the list: nothing.
  EXPECT_FALSE(model.isFolderAt(99));
  EXPECT_TRUE(model.fileUrlAt(-1).isEmpty());
  // The roles the grid reads.
  const QModelIndex first = model.index(1);
  EXPECT_EQ(model.data(first, ImageFolderModel::NameRole).toString(), QStringLiteral("相册"));
  EXPECT_TRUE(model.data(first, ImageFolderModel::IsFolderRole).toBool());
}

TEST_F(ImageFolderModelTest, GoingIntoAFolderAndUpAgain) {
  ImageFolderModel model;
  model.setFolder(dir.path());
  // Row 1 is 相册, which SetUp() leaves empty.
  model.setFolder(model.pathAt(1));
  EXPECT_EQ(model.folder(), QDir::cleanPath(QDir(dir.path()).filePath(QStringLiteral("相册"))));
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(model.problem(), QString()) << "an empty folder is no problem";
  ASSERT_TRUE(model.canGoUp());
  model.goUp();
  EXPECT_EQ(model.folder(), QDir::cleanPath(dir.path()));

  model.setFolder(QStringLiteral("/"));
  EXPECT_FALSE(model.canGoUp());
  // At the root goUp() must leave the folder as it is.
  model.goUp();
  EXPECT_EQ(model.folder(), QStringLiteral("/"));
}

TEST_F(ImageFolderModelTest, AFolderThatIsNotThereListsNothingAndSaysSo) {
  ImageFolderModel model;
  model.setFolder(QDir(dir.path()).filePath(QStringLiteral("gone")));
  EXPECT_EQ(model.count(), 0);
  EXPECT_EQ(model.problem(), QStringLiteral("找不到这个文件夹"));
  // A picture that appears is seen on the next reading.
  model.setFolder(dir.path());
  // The file is made after the folder was read, so it is reload() that has to bring it into the
  // list.
  touch(QDir(dir.path()).filePath(QStringLiteral("new.png")));
  model.reload();
  EXPECT_TRUE(names(model).contains(QStringLiteral("new.png")));
}

TEST_F(ImageFolderModelTest, APickStartsInThePicturesFolderElseAtHome) {
  const QString pictures = QDir(dir.path()).filePath(QStringLiteral("相册"));
  EXPECT_EQ(ImageFolderModel::startFolder(pictures, QStringLiteral("/home/u")), QDir::cleanPath(pictures));
  // The folder 无 is never created, so the second argument is taken instead.
  EXPECT_EQ(ImageFolderModel::startFolder(QDir(dir.path()).filePath(QStringLiteral("无")), QStringLiteral("/home/u")),
            QStringLiteral("/home/u"));
  // An empty first argument also falls back, and the trailing slash of the fallback is removed.
  EXPECT_EQ(ImageFolderModel::startFolder(QString(), QStringLiteral("/home/u/")), QStringLiteral("/home/u"));
  // The value depends on the machine running the test, so it is only checked for not being empty.
  EXPECT_FALSE(ImageFolderModel::defaultFolder().isEmpty());
}

TEST(ImageFolderModelNamesTest, PicturesAreKnownByTheirEndingsInAnyCase) {
  for (const char* name : {"a.png", "a.PNG", "a.jpg", "a.JpEg", "a.bmp", "a.webp", "a.gif"}) {
    EXPECT_TRUE(ImageFolderModel::isImageName(QString::fromLatin1(name))) << name;
  }
  // The last ending decides, so a.png.txt is no picture, and a bare "png" without a dot has no
  // ending at all.
  for (const char* name : {"a.txt", "png", "a.png.txt", "a.svg", ""}) {
    EXPECT_FALSE(ImageFolderModel::isImageName(QString::fromLatin1(name))) << name;
  }
}

}  // namespace
}  // namespace pellbrook
