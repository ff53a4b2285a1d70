// The kit's row model tells the view only what changed: a changed row is a
// change of that row, a new row an insert, a gone row a remove, a row that
// moved a move; and a list view over it keeps its place and its delegates.
#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/platform/qml_engine_setup.h"
#include "support/quick_items.h"
#include "ui/widgets/common/row_list_model.h"

namespace pellbrook {
namespace {

// "a b:2 c" → rows {id: a, v: 1}, {id: b, v: 2}, {id: c, v: 1}; "-" as an id
// leaves the key out.
QVariantList rowsOf(const QString& spec) {
  QVariantList rows;
  for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList parts = word.split(QLatin1Char(':'));
    QVariantMap row{{"v", parts.size() > 1 ? parts[1].toInt() : 1}};
    if (parts[0] != QLatin1String("-")) row.insert("id", parts[0]);
    rows << row;
  }
  return rows;
}

QString specOf(const RowListModel& model) {
  QStringList words;
  for (const QVariantMap& row : model.rows()) {
    const QString id = row.contains("id") ? row.value("id").toString() : QStringLiteral("-");
    const int v = row.value("v").toInt();
    words << (v == 1 ? id : id + QLatin1Char(':') + QString::number(v));
  }
  return words.join(QLatin1Char(' '));
}

struct Case {
  const char* name;
  const char* before;
  const char* after;
  int changed, inserted, removed, moved;
};

class RowListModelChanges : public ::testing::TestWithParam<Case> {};

TEST_P(RowListModelChanges, TellsOnlyWhatChanged) {
  const Case& c = GetParam();
  RowListModel model(QStringLiteral("id"));
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setRows(rowsOf(QString::fromLatin1(c.before)));

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.setRows(rowsOf(QString::fromLatin1(c.after)));

  EXPECT_EQ(specOf(model), QString::fromLatin1(c.after));
  EXPECT_EQ(changed.count(), c.changed);
  EXPECT_EQ(inserted.count(), c.inserted);
  EXPECT_EQ(removed.count(), c.removed);
  EXPECT_EQ(moved.count(), c.moved);
  EXPECT_EQ(reset.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowListModelChanges,
    ::testing::Values(Case{"unchanged", "a b c", "a b c", 0, 0, 0, 0},
                      Case{"oneChanged", "a b c", "a b:2 c", 1, 0, 0, 0},
                      Case{"appended", "a b", "a b c d", 0, 1, 0, 0},
                      Case{"newHead", "a b c", "z a b c", 0, 1, 0, 0},
                      Case{"middleGone", "a b c d", "a d", 0, 0, 1, 0},
                      Case{"twoRunsGone", "a b c d e", "a c e", 0, 0, 2, 0},
                      Case{"emptied", "a b c", "", 0, 0, 1, 0},
                      Case{"movedUpAndChanged", "a b c", "c:3 a b", 1, 0, 0, 1},
                      Case{"swapped", "a b", "b a", 0, 0, 0, 1},
                      Case{"everything", "a b c d", "d b:2 x a", 1, 1, 1, 2},
                      // Without keys rows are matched by place.
                      Case{"keylessGrows", "- -", "- -:2 -", 1, 1, 0, 0},
                      Case{"keylessShrinks", "- - -", "-:5", 1, 0, 1, 0},
                      // Repeated keys cannot be told apart: by place.
                      Case{"repeatedKey", "a b", "a a", 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowListModel, OneRowChangedInPlaceAndFoundByKey) {
  RowListModel model(QStringLiteral("id"));
  model.setRows(rowsOf(QStringLiteral("a b c")));
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.setRow(1, QVariantMap{{"id", "b"}, {"v", 7}});
  model.setRow(9, QVariantMap{{"id", "z"}});
  EXPECT_EQ(specOf(model), QStringLiteral("a b:7 c"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
  EXPECT_EQ(model.indexOfKey(QStringLiteral("c")), 2);
  EXPECT_EQ(model.indexOfKey(QStringLiteral("z")), -1);
  EXPECT_EQ(model.get(2).value("id").toString(), QStringLiteral("c"));
  EXPECT_TRUE(model.get(3).isEmpty());
}

// The fault this model is for: a list of 60 rows scrolled to its end, one row
// changed (a vote, an answer): the view stays where it was and keeps its
// delegates, and the changed delegate shows the new value.
TEST(RowListModel, ListViewKeepsItsPlaceWhenARowChanges) {
  QQmlEngine engine;
  configureQmlEngine(engine);
  RowListModel rows(QStringLiteral("id"));
  QVariantList list;
  for (int i = 0; i < 60; ++i) list << QVariantMap{{"id", QString::number(i)}, {"v", i}};
  rows.setRows(list);
  engine.rootContext()->setContextProperty(QStringLiteral("rowsModel"), &rows);
  std::string error;
  auto window = test::showQmlWindow(engine, R"(
    import QtQuick
    import QtQuick.Window
    Window {
      width: 300; height: 200; visible: true
      ListView {
        objectName: "list"
        anchors.fill: parent
        model: rowsModel
        delegate: Text {
          required property var modelData
          objectName: "row-" + modelData.id
          height: 40; width: 300
          text: "value " + modelData.v
        }
      }
    })",
                                    &error);
  ASSERT_TRUE(window) << error;
  QQuickItem* view = test::findQuickItem(window->contentItem(), QStringLiteral("list"));
  ASSERT_TRUE(view);
  QMetaObject::invokeMethod(view, "positionViewAtEnd");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->property("contentY").toDouble() > 1000; }));
  const double scrolled = view->property("contentY").toDouble();
  QQuickItem* delegate = test::findQuickItem(window->contentItem(), QStringLiteral("row-58"));
  ASSERT_TRUE(delegate);

  list[58] = QVariantMap{{"id", "58"}, {"v", 1000}};
  rows.setRows(list);
  QCoreApplication::processEvents();

  EXPECT_EQ(view->property("contentY").toDouble(), scrolled);
  EXPECT_EQ(test::findQuickItem(window->contentItem(), QStringLiteral("row-58")), delegate);
  EXPECT_EQ(delegate->property("text").toString(), QStringLiteral("value 1000"));
}

}  // namespace
}  // namespace pellbrook
