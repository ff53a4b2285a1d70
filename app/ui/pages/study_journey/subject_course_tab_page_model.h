#pragma once

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core/study_journey/journey_courses.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The study-journey tab of the main shell: the current subject's course, shown
// only once the tab has been the visible one (a course never loads behind a
// tab the user has not opened), and whether the tab is visible now.
class SubjectCourseTabPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  // The course the tab shows; empty: nothing (no course, or never opened).
  // Told apart from `changed`: the page is made anew only when the key changes.
  Q_PROPERTY(QString courseKey READ courseKey NOTIFY courseChanged)
  Q_PROPERTY(QVariantMap pageArguments READ pageArguments NOTIFY courseChanged)
  Q_PROPERTY(bool tabVisible READ tabVisible NOTIFY changed)

 public:
  // The shell branch of "/software-designer-guide".
  static constexpr int kBranch = 6;

  explicit SubjectCourseTabPageModel(QObject* parent = nullptr) : PageModel(parent) {}
  SubjectCourseTabPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                            QObject* parent = nullptr);

  QString courseKey() const;
  QVariantMap pageArguments() const;
  bool tabVisible() const { return visible_; }

 signals:
  void changed();
  void courseChanged();

 protected:
  void pageReady() override;
  void routerReplaced(AppRouter*) override;

 private:
  void update();

  QMetaObject::Connection routerConnection_;
  std::optional<JourneyCourse> course_;
  bool visible_ = false;
  bool everVisible_ = false;
};

}  // namespace pellbrook
