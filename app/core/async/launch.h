#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace pellbrook {

// Starts a task without awaiting it. A detached QCoro task loses its exception
// silently; this logs it instead ("⚠️ <what> 失败: <error>").
void launch(QCoro::Task<> task, const QString& what);

}  // namespace pellbrook
