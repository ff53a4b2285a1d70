/*
 * Holds the loading frame shared by the previews: reload() launches the subclass's load(), which
 * calls startLoading() first and finishLoading() last.
 */
#include "ui/pages/question_preview/question_preview_page_model.h"

#include "core/async/launch.h"

namespace pellbrook {

QuestionPreviewPageModel::QuestionPreviewPageModel(QString what, std::shared_ptr<state::Container> container,
                                                   AppRouter* router, QString title, QString practiceTitle,
                                                   QObject* parent)
    : PageModel(std::move(container), router, parent),
      what_(std::move(what)),
      title_(std::move(title)),
      practiceTitle_(std::move(practiceTitle)) {}

void QuestionPreviewPageModel::reload() { launch(load(), what_); }

int QuestionPreviewPageModel::startLoading() {
  showLoading();
  emit changed();
  // Each start makes the earlier numbers stale, so isLatestLoad() turns false for loads still
  // waiting.
  return ++generation_;
}

void QuestionPreviewPageModel::finishLoading(const QString& failure) {
  // An empty text means success, so a failed load must pass a message. The status is set before
  // changed() goes out.
  setPageStatus(failure.isEmpty() ? PageStatus::Ready : PageStatus::Error, failure);
  emit changed();
}

}  // namespace pellbrook
