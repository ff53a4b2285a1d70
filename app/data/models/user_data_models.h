#pragma once

#include <QDateTime>
#include <QString>

#include "data/sqlite/sql_row.h"

namespace pellbrook {

// One row of user_data.db's key_value table; values are always text.
struct KeyValue {
  QString value;
  static KeyValue fromMap(const SqlRow& row);
};

// One draft-paper drawing of a question (JSON text), newest wins.
struct Note {
  QString id;
  QString questionid;
  QString content;
  QDateTime updateTime;  // local time; the epoch when unknown
  static Note fromMap(const SqlRow& row);
};

}  // namespace pellbrook
