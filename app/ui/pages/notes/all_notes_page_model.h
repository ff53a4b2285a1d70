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
  // {questionId, title, drawing, updated}
  Q_PROPERTY(QVariantList notes READ notes NOTIFY changed)

 public:
  explicit AllNotesPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  // Tests: a container of their own.
  AllNotesPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList notes() const { return rows_; }

  // What a card says of a stored drawing: "草稿纸：N 笔", or that it cannot be read.
  static QString drawingSummary(const QString& storedDrawing);

  Q_INVOKABLE void openNote(int row);
  Q_INVOKABLE void practiseNote(int row);

 signals:
  void changed();

 protected:
  void pageReady() override;
  // The error view's "重试": the drawings are read again.
  void reload() override;

 private:
  void update();
  const NoteWithQuestion* entryAt(int row) const;

  std::vector<NoteWithQuestion> entries_;
  QVariantList rows_;
};

}  // namespace pellbrook
