#pragma once

#include <QColor>
#include <QString>

#include <exception>

namespace pellbrook {

inline const QString kDefaultErrorFallback = QStringLiteral("操作失败，请稍后重试");
inline const QString kSessionExpiredMessage = QStringLiteral("登录状态已失效，请重新登录");

// Words any error as a short Chinese message for the user. Technical texts
// (stack traces, SQL, URLs, tokens, English exception texts) never pass: the
// fallback is returned instead. Never throws.
QString friendlyErrorMessage(const std::exception& error,
                             const QString& fallback = kDefaultErrorFallback);
QString friendlyErrorMessage(const std::exception_ptr& error,
                             const QString& fallback = kDefaultErrorFallback);
// The same rules applied to an error that is only known by its text.
QString friendlyErrorMessage(const QString& errorText,
                             const QString& fallback = kDefaultErrorFallback);

// True for a message written for users and safe to show.
bool isBusinessMessage(const QString& text);

// What the full-page error view shows for one error: icon, colour, title, message.
struct ErrorViewInfo {
  QString icon;  // a Material icon name
  QColor color;
  QString title;
  QString message;
};

ErrorViewInfo errorViewInfo(const std::exception_ptr& error, const QString& title = {});
ErrorViewInfo errorViewInfo(const QString& errorText, const QString& title = {});

}  // namespace pellbrook
