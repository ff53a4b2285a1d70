#pragma once

#include <QObject>

namespace pellbrook {

// Points of the start-up that a timing tool outside the process waits for
// (`--report-startup`): the start page counts as usable once the data gate has
// opened and the home page has read the current subject (its header and
// entry cards are drawn).
class StartupMilestones : public QObject {
  Q_OBJECT
 public:
  static StartupMilestones& instance();

  void noteDataGateOpen();
  void noteStartPageFilled();
  bool startPageUsable() const { return dataGateOpen_ && startPageFilled_; }

 signals:
  // Once per process, when both notes have come in.
  void startPageBecameUsable();

 private:
  void check(bool wasUsable);
  bool dataGateOpen_ = false;
  bool startPageFilled_ = false;
};

}  // namespace pellbrook
