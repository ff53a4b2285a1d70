/*
 * Maps full subject names to short labels through a constant hash that is built on the first call
 * and reused afterwards.
 */
#include "constants/subject_abbreviations.h"

#include <QHash>

namespace pellbrook {

QString getSubjectAbbreviation(const QString& name) {
  // A key is the level, one space and the title, so "软件设计师" without its level misses the table and
  // comes back whole.
  static const QHash<QString, QString> table = {
      {QStringLiteral("高级 信息系统项目管理师"), QStringLiteral("高项")},
      {QStringLiteral("高级 系统分析师"), QStringLiteral("系分")},
      {QStringLiteral("高级 系统架构设计师"), QStringLiteral("架构")},
      {QStringLiteral("高级 网络规划设计师"), QStringLiteral("网规")},
      {QStringLiteral("高级 系统规划与管理师"), QStringLiteral("规管")},
      {QStringLiteral("中级 系统集成项目管理工程师"), QStringLiteral("中项")},
      {QStringLiteral("中级 软件设计师"), QStringLiteral("软设")},
      {QStringLiteral("中级 网络工程师"), QStringLiteral("网工")},
      {QStringLiteral("中级 信息系统监理师"), QStringLiteral("监理")},
      {QStringLiteral("中级 数据库系统工程师"), QStringLiteral("数据库")},
      {QStringLiteral("中级 软件评测师"), QStringLiteral("评测")},
      {QStringLiteral("中级 嵌入式系统设计师"), QStringLiteral("嵌入式")},
      {QStringLiteral("中级 电子商务设计师"), QStringLiteral("电商")},
      {QStringLiteral("中级 多媒体应用设计师"), QStringLiteral("多媒体")},
      {QStringLiteral("中级 信息系统管理工程师"), QStringLiteral("信管")},
      {QStringLiteral("中级 信息安全工程师"), QStringLiteral("信安")},
      {QStringLiteral("初级 程序员"), QStringLiteral("程序员")},
      {QStringLiteral("初级 信息处理技术员"), QStringLiteral("信息处理")},
      {QStringLiteral("初级 网络管理员"), QStringLiteral("网管")},
      {QStringLiteral("初级 信息系统运行管理员"), QStringLiteral("运维")},
  };
  // The second argument is the fallback for a miss: "中级 网络工程师" gives "网工", while an unlisted or
  // empty name is returned as it was passed.
  return table.value(name, name);
}

}  // namespace pellbrook
