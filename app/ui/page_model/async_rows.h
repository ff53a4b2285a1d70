#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

#include "core/state/async_value.h"

namespace pellbrook {

// What a page shows of an asynchronous list: its rows (`row(item)` each, kept
// as a QVariantList for QML or as a vector of the page's own rows) and the
// word of the shared async view ("loading", "error", "empty", "ready"), with
// the error's text (`errorWords(value)`) on failure. A reload keeps the rows on
// screen; only a first load shows the spinner.
template <class T, class Row, class ErrorWords, class Rows>
void showAsyncRows(const state::AsyncValue<std::vector<T>>& value, Row row, ErrorWords errorWords, QString& status,
                   QString& error, Rows& rows) {
  if (value.hasData()) {
    rows.clear();
    for (const T& item : value.value()) rows.push_back(row(item));
    status = rows.empty() ? QStringLiteral("empty") : QStringLiteral("ready");
    error.clear();
  } else if (value.hasError()) {
    status = QStringLiteral("error");
    error = errorWords(value);
  } else if (rows.empty()) {
    status = QStringLiteral("loading");
  }
}

}  // namespace pellbrook
