#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "data/areas/notes/notes_providers.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// "全部笔记": every draft-paper drawing of the current subject, newest first,
// each under its question. A card opens the question's preview; its play
// button practises the question alone.
class AllNotesPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  // "loading", "error", "empty" or "ready"
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // {questionId, title, drawing, updated}
  Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)

 public:
  explicit AllNotesPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a container of their own.
  AllNotesPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QString status() const { return status_; }
  QString errorText() const { return errorText_; }
  QVariantList notes() const { return rows_; }

  // What a card says of a stored drawing: "草稿纸：N 笔", or that it cannot be read.
  static QString drawingSummary(const QString& storedDrawing);

  Q_INVOKABLE void retry();
  Q_INVOKABLE void openNote(int row);
  Q_INVOKABLE void practiseNote(int row);

 signals:
  void changed();

 protected:
  void pageReady() override;

 private:
  void update();
  const NoteWithQuestion* entryAt(int row) const;

  QString status_ = QStringLiteral("loading");
  QString errorText_;
  std::vector<NoteWithQuestion> entries_;
  QVariantList rows_;
};

}  // namespace pellbrook
