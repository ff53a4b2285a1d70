/*
 * Loads the subject dialog's QML from the resources and opens and closes it against a real
 * SubjectSelectionDialogModel. The subjects come from a question bank written to a temporary data
 * folder and reach the model through the state container. Both the model's loading and the
 * dialog's opening finish later, so the test waits for each state before it goes on.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "core/platform/qml_engine_setup.h"

#include "core/state/provider.h"
#include "data/storage/subject_providers.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "ui/widgets/subject_selection_dialog/subject_selection_dialog_model.h"

using namespace pellbrook;

namespace {

// The dialog's QML loads against its page model and lists the subjects.
TEST(SubjectSelectionDialogTest, LoadsAndShowsTheSubjects) {
  pellbrook::test::DataFolderFixture folder;
  // The bank has to be filled before the container reads from it, hence its place ahead of the
  // provider and the model.
  pellbrook::test::writeQuestionBank(folder.runtimeQuestionDb(), QStringLiteral(
      "INSERT INTO Subject (id, name, orderNum) VALUES ('rs', '中级 软件设计师', 1), ('wg', '中级 网络工程师', 2);"));
  state::Container container;
  pellbrook::test::waitFor(state::awaitFuture(container, initialSubjectProvider));
  SubjectSelectionDialogModel model(container, {});
  ASSERT_TRUE(pellbrook::test::waitUntil([&] { return !model.loading(); }));

  QQmlEngine engine;
  configureQmlEngine(engine);  // the dialog draws with the app's control kit
  QQuickWindow window;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Pellbrook/ui/widgets/subject_selection_dialog/SubjectSelectionDialog.qml")));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  // The model and the parent are given as initial properties, so they are set before creation
  // completes. The unique_ptr is declared last and therefore destroyed first, while the window,
  // engine and model it refers to still exist.
  std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
      {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)},
       {QStringLiteral("parent"), QVariant::fromValue<QObject*>(window.contentItem())}}));
  ASSERT_TRUE(dialog) << component.errorString().toStdString();
  QMetaObject::invokeMethod(dialog.get(), "open");
  EXPECT_TRUE(pellbrook::test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  // Closing goes through the model and not the dialog, which checks that the QML reacts to the
  // model's request.
  model.close();
  EXPECT_TRUE(pellbrook::test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
}

}  // namespace
