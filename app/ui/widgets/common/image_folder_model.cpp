/*
 * Lists one folder for an image picker and lets the user move through the disk. Every change of
 * folder goes through setFolder() to list(), which rebuilds the entries and the problem text
 * inside a model reset and then emits folderChanged(). That one signal notifies all the changing
 * properties, so text, counts and problem are read again together. Row lookups share entryAt(),
 * which answers null outside the list.
 */
#include "ui/widgets/common/image_folder_model.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace pellbrook {
namespace {

// Names as people sort them: runs of digits by their value ("photo9"
// before "photo10"), the rest as the user's language sorts it.
int naturalCompare(const QCollator& collator, const QString& a, const QString& b) {
  // Both names are walked in step, one run of digits or non-digits at a time; the first pair of
  // runs that differs decides. "photo9" and "photo10" tie on "photo", then 9 is compared with 10.
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
    qsizetype endA = i, endB = j;
    while (endA < a.size() && a[endA].isDigit() == digitA) ++endA;
    while (endB < b.size() && b[endB].isDigit() == digitB) ++endB;
    const QStringView partA = QStringView(a).mid(i, endA - i), partB = QStringView(b).mid(j, endB - j);
    int order = 0;
    if (digitA && digitB) {
      // By value: without leading zeros, the longer number is the larger.
      QStringView valueA = partA, valueB = partB;
      while (valueA.size() > 1 && valueA.front() == u'0') valueA = valueA.mid(1);
      while (valueB.size() > 1 && valueB.front() == u'0') valueB = valueB.mid(1);
      // "007" has become "7", so against "10" it is one digit to two and sorts first. Comparing
      // lengths and then digits never converts to an integer, so long numbers cannot overflow. One
      // zero is always kept, so "000" equals "0".
      order = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1) : valueA.compare(valueB);
    } else {
      order = collator.compare(partA, partB);
    }
    if (order != 0) return order;
    i = endA;
    j = endB;
  }
  // All shared runs were equal, so the name with something left over sorts later.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Names that differ only in leading zeros, such as "photo09" and "photo9", get here, and the
  // collator decides on the full text.
  return collator.compare(a, b);
}

bool isFolder(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isDir();
}

}  // namespace

ImageFolderModel::ImageFolderModel(QObject* parent) : QAbstractListModel(parent) {}

QString ImageFolderModel::startFolder(const QString& pictures, const QString& home) {
  // A pictures path that is empty, missing or not a folder falls through to the home folder.
  if (!pictures.isEmpty() && isFolder(pictures)) return QDir::cleanPath(pictures);
  return QDir::cleanPath(home.isEmpty() ? QDir::homePath() : home);
}

QString ImageFolderModel::defaultFolder() {
  return startFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
}

bool ImageFolderModel::isImageName(const QString& fileName) {
  static const QSet<QString> endings{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("gif")};
  // Only the part after the last dot counts, in any case: "trip.old.PNG" is a picture. The file's
  // content is not looked at.
  return endings.contains(QFileInfo(fileName).suffix().toLower());
}

void ImageFolderModel::setFolder(const QString& folder) {
  // Absolute and cleaned, so "/a/b/" and "/a/c/../b" both become "/a/b" and compare equal to it
  // below.
  const QString clean = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // An empty folder is not skipped even when unchanged: the model starts out empty, and listing is
  // what sets the problem text.
  if (clean == folder_ && !folder_.isEmpty()) return;
  folder_ = clean;
  list();
}

void ImageFolderModel::reload() { list(); }

void ImageFolderModel::list() {
  beginResetModel();
  entries_.clear();
  problem_.clear();
  const QDir dir(folder_);
  // The empty check is needed because a QDir made from an empty path means the current directory,
  // which exists.
  if (folder_.isEmpty() || !dir.exists()) {
    problem_ = QStringLiteral("找不到这个文件夹");
  } else if (!QFileInfo(folder_).isReadable()) {
    problem_ = QStringLiteral("没有权限打开这个文件夹");
  } else {
    const QFileInfoList found = dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : found) {
      // Asked before the name is, so a folder called "album.png" is still listed as a folder.
      if (info.isDir()) {
        entries_.push_back({info.fileName(), info.absoluteFilePath(), true});
      } else if (isImageName(info.fileName())) {
        entries_.push_back({info.fileName(), info.absoluteFilePath(), false});
      }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries_.begin(), entries_.end(), [&collator](const Entry& a, const Entry& b) {
      if (a.isFolder != b.isFolder) return a.isFolder;
      return naturalCompare(collator, a.name, b.name) < 0;
    });
  }
  endResetModel();
  // Emitted after the reset ends, so handlers see the finished list; reload() emits it too, though
  // the path is the same.
  emit folderChanged();
}

QString ImageFolderModel::folderText() const {
  const QString home = QDir::cleanPath(QDir::homePath());
  if (folder_ == home) return QStringLiteral("~");
  // The added slash keeps "/home/ann2" from counting as inside "/home/ann", while "/home/ann/x"
  // becomes "~/x".
  if (folder_.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + folder_.mid(home.size());
  return QDir::toNativeSeparators(folder_);
}

bool ImageFolderModel::canGoUp() const {
  if (folder_.isEmpty()) return false;
  QDir dir(folder_);
  // cdUp() changes only this local QDir; folder_ stays as it is until goUp() calls setFolder().
  return dir.cdUp() && QDir::cleanPath(dir.absolutePath()) != folder_;
}

void ImageFolderModel::goUp() {
  if (!canGoUp()) return;
  QDir dir(folder_);
  dir.cdUp();
  setFolder(dir.absolutePath());
}

int ImageFolderModel::imageCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.isFolder; }));
}

QVariantList ImageFolderModel::places() const {
  struct Place {
    QStandardPaths::StandardLocation location;
    const char* label;
  };
  static const Place known[] = {{QStandardPaths::PicturesLocation, "图片"},
                                {QStandardPaths::DesktopLocation, "桌面"},
                                {QStandardPaths::DownloadLocation, "下载"},
                                {QStandardPaths::HomeLocation, "主文件夹"}};
  QVariantList out;
  QSet<QString> seen;
  for (const Place& place : known) {
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(place.location));
    // Two locations can resolve to the same path; the earlier one in `known` keeps its label and
    // the later one is dropped.
    if (path.isEmpty() || seen.contains(path) || !isFolder(path)) continue;
    seen.insert(path);
    out.push_back(QVariantMap{{QStringLiteral("label"), QString::fromUtf8(place.label)},
                              {QStringLiteral("path"), path}});
  }
  return out;
}

// The pointer leads into entries_, so it holds only until the next list().
const ImageFolderModel::Entry* ImageFolderModel::entryAt(int row) const {
  return row >= 0 && row < count() ? &entries_[static_cast<std::size_t>(row)] : nullptr;
}

bool ImageFolderModel::isFolderAt(int row) const { return entryAt(row) && entryAt(row)->isFolder; }

QString ImageFolderModel::pathAt(int row) const { return entryAt(row) ? entryAt(row)->path : QString(); }

QUrl ImageFolderModel::fileUrlAt(int row) const { return entryAt(row) ? QUrl::fromLocalFile(entryAt(row)->path) : QUrl(); }

QString ImageFolderModel::nameAt(int row) const { return entryAt(row) ? entryAt(row)->name : QString(); }

// A flat list: rows have no children, so a valid parent has none.
int ImageFolderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ImageFolderModel::data(const QModelIndex& index, int role) const {
  const Entry* found = index.isValid() ? entryAt(index.row()) : nullptr;
  if (!found) return {};
  const Entry& entry = *found;
  switch (role) {
    case NameRole:
      return entry.name;
    case PathRole:
      return entry.path;
    case FileUrlRole:
      return QUrl::fromLocalFile(entry.path);
    case IsFolderRole:
      return entry.isFolder;
    default:
      return {};
  }
}

QHash<int, QByteArray> ImageFolderModel::roleNames() const {
  return {{NameRole, "name"}, {PathRole, "path"}, {FileUrlRole, "fileUrl"}, {IsFolderRole, "isFolder"}};
}

}  // namespace pellbrook
