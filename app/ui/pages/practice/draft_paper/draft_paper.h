#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "ui/widgets/drawing_board/drawing_board_controller.h"

namespace pellbrook {

// The practice screen's draft paper: one board for the whole screen, always
// holding the drawing of the session's current question. A drawing changed
// on the board is stored whenever the board moves on (the sheet closes, the
// question changes, the screen leaves); nothing changed stores nothing, so a
// stored drawing that cannot be read stays as it is until the user draws.
// A save that fails keeps the drawing in memory: the question shows it again
// and the next save tries once more.
class DraftPaper : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The practice screen owns its draft paper")
  Q_PROPERTY(pellbrook::DrawingBoardController* board READ board CONSTANT)
  // Why the board is blank although the question has a stored drawing ("" when it is not).
  Q_PROPERTY(QString problemText READ problemText NOTIFY changed)

 public:
  // Stores `json` for the question at `questionIndex`; an empty text, or the failure.
  using Saver = std::function<QCoro::Task<QString>(QString json, int questionIndex)>;

  // A drawing waiting to be stored.
  struct Pending {
    int questionIndex = 0;
    QString questionId;
    QString json;
  };

  explicit DraftPaper(QObject* parent = nullptr);

  DrawingBoardController* board() { return &board_; }
  QString problemText() const { return problemText_; }
  // The board differs from what is stored for its question.
  bool dirty() const;

  // The board moves to another question: a changed drawing of the one before
  // is stored through `saver` (not awaited), then the board shows the new
  // question's drawing kept from a failed save, or its stored `note`.
  void show(int questionIndex, const QString& questionId, const std::optional<QString>& note, Saver saver);
  // Stores the board's drawing when it changed. False when that failed.
  QCoro::Task<bool> save(Saver saver);
  // The board's drawing and every drawing kept from a failed save. False when one failed.
  QCoro::Task<bool> saveAll(Saver saver);
  // What `saveAll` would store (for a last save that outlives this object).
  std::vector<Pending> pending() const;

 signals:
  void changed();
  // A drawing could not be stored (it is kept and tried again).
  void message(const QString& text);

 private:
  void load(const QString& questionId, const std::optional<QString>& note);
  QCoro::Task<bool> store(Pending draft, Saver saver);
  void setProblem(QString text);

  DrawingBoardController board_;
  std::optional<int> questionIndex_;
  QString questionId_;
  // The board's revision that matches what is stored for its question.
  quint64 storedRevision_ = 0;
  // Drawings whose save failed, by question id.
  QHash<QString, Pending> unsaved_;
  QString problemText_;
};

}  // namespace pellbrook
