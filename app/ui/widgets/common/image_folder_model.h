#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace pellbrook {

// One folder of the user's disk as the image picker shows it: its sub-folders
// first, then the pictures in it (by their file names' endings), each sorted
// by name as the user's language sorts it. Hidden entries are left out. A
// folder that cannot be read lists nothing and says why (`problem`).
//
// Roles: `name` (what the user reads), `path` (the local path), `fileUrl`
// (for a thumbnail), `isFolder`.
class ImageFolderModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The folder shown (a local path); set it to go there.
  Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
  // The folder as the user reads it: the home folder shown as "~".
  Q_PROPERTY(QString folderText READ folderText NOTIFY folderChanged)
  Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
  Q_PROPERTY(int count READ count NOTIFY folderChanged)
  Q_PROPERTY(int imageCount READ imageCount NOTIFY folderChanged)
  // Why nothing is listed ("" when the folder was read).
  Q_PROPERTY(QString problem READ problem NOTIFY folderChanged)
  // The usual places that exist here: {label, path}, pictures first.
  Q_PROPERTY(QVariantList places READ places CONSTANT)

 public:
  enum Role { NameRole = Qt::UserRole + 1, PathRole, FileUrlRole, IsFolderRole };

  explicit ImageFolderModel(QObject* parent = nullptr);

  // Where a pick starts: the pictures folder when it exists, else the home folder.
  static QString startFolder(const QString& pictures, const QString& home);
  // The same for this user's own folders.
  Q_INVOKABLE static QString defaultFolder();
  // A name the picker takes for a picture.
  static bool isImageName(const QString& fileName);

  QString folder() const { return folder_; }
  void setFolder(const QString& folder);
  QString folderText() const;
  bool canGoUp() const;
  int count() const { return static_cast<int>(entries_.size()); }
  int imageCount() const;
  QString problem() const { return problem_; }
  QVariantList places() const;

  // The folder above (nothing at the top).
  Q_INVOKABLE void goUp();
  // Reads the folder again.
  Q_INVOKABLE void reload();
  // The entry at `row`: a folder or not, and its file address (empty outside the list).
  Q_INVOKABLE bool isFolderAt(int row) const;
  Q_INVOKABLE QString pathAt(int row) const;
  Q_INVOKABLE QUrl fileUrlAt(int row) const;
  Q_INVOKABLE QString nameAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void folderChanged();

 private:
  struct Entry {
    QString name;
    QString path;
    bool isFolder = false;
  };
  void list();
  const Entry* entryAt(int row) const;

  QString folder_;
  QString problem_;
  std::vector<Entry> entries_;
};

}  // namespace pellbrook
