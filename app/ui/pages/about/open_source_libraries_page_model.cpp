/*
 * Turns the library table into rows for QML and keeps one row selected together with its licence
 * text. Row positions are table indexes, so a row's number can go straight to select().
 */
#include "ui/pages/about/open_source_libraries_page_model.h"

#include <QVariantMap>

#include "ui/pages/about/open_source_libraries.h"

namespace pellbrook {

QVariantList OpenSourceLibrariesPageModel::libraries() const {
  QVariantList rows;
  for (const auto& library : openSourceLibraries()) {
    rows << QVariantMap{{QStringLiteral("name"), library.name},
                        {QStringLiteral("version"), library.version},
                        {QStringLiteral("licence"), library.licence}};
  }
  return rows;
}

void OpenSourceLibrariesPageModel::select(int index) {
  const auto& all = openSourceLibraries();
  // selected_ starts at -1, so the first select(0) from pageReady() gets past the equality test.
  if (index < 0 || index >= static_cast<int>(all.size()) || index == selected_) return;
  selected_ = index;
  // Qualified, because the member licenceText() hides the free function here.
  text_ = pellbrook::licenceText(all[static_cast<size_t>(index)]);
  emit selectionChanged();
}

QString OpenSourceLibrariesPageModel::selectedName() const {
  const auto& all = openSourceLibraries();
  return selected_ >= 0 && selected_ < static_cast<int>(all.size()) ? all[static_cast<size_t>(selected_)].name
                                                                    : QString();
}

}  // namespace pellbrook
