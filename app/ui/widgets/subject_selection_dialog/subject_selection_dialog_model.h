#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/state/container.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// The behaviour of the subject chooser: the subject list with the current one
// marked, switching, and what to show afterwards. The QML dialog only lays it out.
class SubjectSelectionDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  // The list's state as AsyncValueView reads it: "loading", "error", "empty" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QVariantList subjects READ subjects NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)

 public:
  // Whether a study-journey course exists for a subject (id, name).
  using JourneyLookup = std::function<bool(const QString& id, const QString& name)>;

  SubjectSelectionDialogModel(state::Container& container, JourneyLookup hasJourneyCourse,
                              QObject* parent = nullptr);
  ~SubjectSelectionDialogModel() override;

  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  QString status() const {
    if (loading_) return QStringLiteral("loading");
    if (failed_) return QStringLiteral("error");
    return subjects().isEmpty() ? QStringLiteral("empty") : QStringLiteral("ready");
  }
  // One map per subject: id, name, abbreviation, current, journeyClosedText.
  QVariantList subjects() const;
  QString title() const { return QStringLiteral("选择科目"); }

  // Switches to the subject of `row`, then asks to close and to show a message.
  Q_INVOKABLE void select(int row);
  // Closes without a change.
  Q_INVOKABLE void close() { emit closeRequested(); }

  QCoro::Task<> selectRow(int row);

 signals:
  void changed();
  void closeRequested();
  void showMessage(const QString& text, int durationMs);

 private:
  void refresh();
  state::Container& container_;
  JourneyLookup hasJourneyCourse_;
  std::vector<Subject> list_;
  QString currentId_;
  bool loading_ = true;
  bool failed_ = false;
  state::Subscription subjectsSub_;
  state::Subscription currentSub_;
};

}  // namespace pellbrook
