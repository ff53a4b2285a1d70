/*
 * Keeps at most one id waiting for an answer: asking sets it, and confirming or cancelling empties
 * it before listeners are told.
 */
#include "ui/page_model/delete_confirming_page_model.h"

#include <utility>

namespace pellbrook {

void DeleteConfirmingPageModel::askDelete(const QString& id) {
  if (id.isEmpty() || id == pendingDelete_ || !mayAskDelete(id)) return;
  pendingDelete_ = id;
  emit deleteConfirmationChanged();
}

void DeleteConfirmingPageModel::confirmDelete() {
  if (pendingDelete_.isEmpty()) return;
  // Taken out first, so a second confirm finds nothing and cannot delete twice.
  const QString id = std::exchange(pendingDelete_, QString());
  emit deleteConfirmationChanged();
  deleteConfirmed(id);
}

void DeleteConfirmingPageModel::cancelDelete() {
  if (pendingDelete_.isEmpty()) return;
  pendingDelete_.clear();
  emit deleteConfirmationChanged();
}

}  // namespace pellbrook
