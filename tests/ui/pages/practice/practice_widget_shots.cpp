// Saves PNGs of the practice widgets: seed questions rendered through
// QuestionHtml (text, options, analysis, a question with pictures), the answer
// card in two sizes, the pager with its clock, and the question page in its
// states (unanswered, right, wrong, recite, multiple picks, pictures, essay,
// dark). Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb \
//     build/tests/practice_widget_shots docs/screenshots/practice_widgets
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <sqlite3.h>

#include <iostream>
#include <map>

#include "core/json/json.h"
#include "core/platform/qml_engine_setup.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/question_bank/answer_service_sqlite.h"
#include "data/sqlite/sqlite_connection.h"
#include "ui/pages/practice/practice_question_list_model.h"
#include "ui/pages/practice/question/practice_question_page_model.h"
#include "ui/widgets/question/question_presentation.h"
#include "ui/theme/app_theme.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"
#include "support/shot_tools.h"

// In a static build the linker drops a QML plugin nobody refers to. This macro refers to it, so
// that "import Pellbrook" in the scene below can be resolved.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

namespace {


// Questions of the seed bank as the question page would pass them on.
QVariantList seedQuestions(const QStringList& ids) {
  // The bank is read from a copy in a temporary folder, which goes away with its contents when the
  // function returns. The handle is closed before that.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("seed.db"));
  // The result of the copy is not looked at here: without a file the read-only open below fails,
  // since it does not create one, and the caller gets an empty list.
  QFile::copy(pellbrook::seedDatabasePath(), path);
  sqlite3* db = nullptr;
  QVariantList out;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  // The results keep the order of ids, but an id without a row is skipped. The list can therefore
  // be shorter than ids, and main checks its size before indexing.
  for (const QString& id : ids) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT title, content, parse FROM Question WHERE id = ?", -1, &st, nullptr);
    const QByteArray key = id.toUtf8();
    // SQLITE_TRANSIENT has SQLite take its own copy of the bytes, so the binding does not depend
    // on how long key lives.
    sqlite3_bind_text(st, 1, key.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      // SQLite's text pointer is good only until the statement moves on or is finalized. fromUtf8
      // copies the bytes at once, and a NULL column becomes an empty string.
      const auto column = [st](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      };
      QVariantMap q;
      q[QStringLiteral("title")] = decodeQuestionContent(column(0));
      QStringList options;
      // With the last argument false, text that is not JSON gives a discarded value instead of an
      // exception. It is no array, so the question simply gets no options.
      const Json list = Json::parse(decodeQuestionContent(column(1)).toStdString(), nullptr, false);
      if (list.is_array()) {
        for (const auto& o : list) {
          const QString k = QString::fromStdString(o.value("key", std::string()));
          const QString c = QString::fromStdString(o.value("content", std::string()));
          // Key "A" with content "x" becomes "A. x", while an option without a key shows its
          // content alone.
          options << (k.isEmpty() ? c : k + QStringLiteral(". ") + c);
        }
      }
      q[QStringLiteral("options")] = options;
      // The analysis takes one step more than title and options: decryptParse runs first, and its
      // result is then decoded like the other columns.
      q[QStringLiteral("parse")] = decodeQuestionContent(CryptoUtils::decryptParse(column(2)));
      out << q;
    }
    // Finalized inside the loop, once per id, because sqlite3_close refuses to close a connection
    // that still has open statements.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Seed questions as the practice session holds them, unanswered.
std::map<QString, SessionQuestion> seedViewModels(const QStringList& ids) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("seed.db"));
  QFile::copy(pellbrook::seedDatabasePath(), path);
  // Declared after dir, so the connection is destroyed first and the folder is removed once the
  // file is no longer in use.
  SqliteConnection db(path, SqliteConnection::Mode::ReadOnly);
  std::map<QString, SessionQuestion> out;
  int index = 0;
  for (const QString& id : ids) {
    const auto rows = db.query(QStringLiteral("SELECT * FROM Question WHERE id = ?"), {id});
    // A missing id leaves no entry in the map and uses up no index, which lets the caller detect
    // it by the size of the map.
    if (rows.empty()) continue;
    SessionQuestion vm;
    vm.question = Question::fromMap(rows.front());
    vm.answers = AnswerServiceSqlite::parseAnswers(vm.question.content(), vm.question.rightanswer().value_or(QString()),
                                                   vm.question.id());
    // Counts the questions found, in the order of ids. The map itself is sorted by id, so
    // iterating it need not follow this index.
    vm.questionIndex = index++;
    out[id] = vm;
  }
  return out;
}

// Works on its own copy, so one unanswered question can serve for several shots. The verdict is a
// plain string comparison: the keys must match the right answer in order as well, "BA" is not
// "AB".
SessionQuestion withAnswer(SessionQuestion vm, const QString& keys) {
  AnswerResultRecord record;
  record.myanswer = keys;
  vm.content = record;
  vm.isAnswered = true;
  vm.isCorrect = keys == vm.rightAnswer();
  return vm;
}

}  // namespace

// The data is gathered first, then the scene is loaded once and driven through its modes by
// properties. The exit code is 1 if a seed question or the scene is missing or if a shot could not
// be saved, otherwise 0.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("practice_widget_shots"));

  QVariantList questions = seedQuestions({QStringLiteral("q0001"), QStringLiteral("q0002")});
  if (questions.size() < 2) {
    std::cerr << "the seed bank has no questions q0001 and q0002\n";
    return 1;
  }
  // A seed question's text around pictures: one declared 2:1, one undeclared,
  // one that cannot load.
  QVariantMap pictured = questions[0].toMap();
  // One arg() call replaces both occurrences of %1, so the picture with a declared size and the
  // one without are the same image.
  pictured[QStringLiteral("title")] =
      QStringLiteral("<p>某计算机系统的存储结构如下图所示，<b>Cache<img src=\"%1\" width=\"480\" height=\"240\">"
                     "位于 CPU 与主存之间</b>，其作用是（　）。</p><p><img src=\"%1\"></p>"
                     "<p><img src=\"data:image/svg+xml,&lt;svg/&gt;\" alt=\"原图无法显示\"></p>")
          .arg(test::diagramDataUri(QStringLiteral("Cache")));
  questions << pictured;

  PracticeQuestionListModel shotRows;  // the question page's rows (outlives the engine)
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  // Both context properties are set before the scene is loaded, because its bindings read them
  // while the items are created. The questions go in as a value, so pictured has to be in the list
  // by now; shotRows goes in as a pointer and stays owned by main.
  engine.rootContext()->setContextProperty(QStringLiteral("shotQuestions"), questions);
  engine.rootContext()->setContextProperty(QStringLiteral("shotRows"), &shotRows);
  // One window holds four layouts, and win.mode makes one of them visible: "html", "card", "page"
  // or "pager". In the card's 50 entries, 0 to 8 are right, which agrees with rightCount 9, and 9
  // to 11 are wrong, with 10 and 11 still waiting for upload. Entry 20 is answered without a
  // verdict, and the rest are unanswered. The clock's start lies 754 seconds (12:34) before the
  // scene is created, so the pager shot, taken after others, shows a slightly later time.
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Controls
    import QtQuick.Window
    import Pellbrook
    Window {
      id: win
      width: 720; height: 1000; visible: true
      color: Theme.pageBackground
      property string mode: "html"
      property int questionIndex: 0
      readonly property var q: shotQuestions[questionIndex]
      property real fontMultiple: 1.0

      Flickable {
        visible: win.mode === "html"
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: column.height
        Column {
          id: column
          width: parent.width
          spacing: 12
          QuestionHtml {
            width: parent.width
            html: win.q.title
            styles: ({ body: "font-size: " + 16 * win.fontMultiple + "px; line-height: 1.5", p: "margin: 0", br: "margin: 0" })
          }
          Repeater {
            model: win.q.options
            delegate: Rectangle {
              required property string modelData
              width: column.width; height: optionHtml.height + 24
              radius: 12; color: Theme.surfaceContainerLow
              QuestionHtml {
                id: optionHtml
                x: 16; y: 12; width: parent.width - 32
                html: modelData
                styles: ({ body: "font-size: " + 15 * win.fontMultiple + "px", p: "margin: 0" })
              }
            }
          }
          Label { text: "解析"; font.pixelSize: 15; font.bold: true; color: Theme.primary }
          QuestionHtml {
            width: parent.width
            html: win.q.parse
            styles: ({ body: "font-size: " + 15 * win.fontMultiple + "px; line-height: 1.45", p: "margin: 0", hr: "margin-top: 8px; margin-bottom: 8px" })
          }
        }
      }

      Item {
        visible: win.mode === "card"
        anchors.fill: parent
        Label { x: 24; y: 24; text: "第 3 题（背景页）"; font.pixelSize: 20 }
        AnswerCardOverlay {
          anchors.fill: parent
          currentIndex: 2
          rightCount: 9
          questionStatuses: {
            var list = []
            for (var i = 0; i < 50; ++i)
              list.push({ isAnswered: i < 12 || i === 20, isCorrect: i < 9 ? true : (i < 12 ? false : null),
                          uploadPending: i === 10 || i === 11 })
            return list
          }
        }
      }

      PracticeQuestionPage {
        id: questionPage
        objectName: "shot-question-page"
        visible: win.mode === "page"
        anchors.fill: parent
        questions: shotRows
        row: 0
        reciteMode: win.pageRecite
        fontMultiple: 1.0
        dailyFooterShown: false
        scrollMemory: QuestionScrollMemory {}
      }
      property bool pageRecite: false

      Column {
        visible: win.mode === "pager"
        anchors.fill: parent
        Rectangle {
          width: parent.width; height: 56; color: Theme.appBarBackground
          PracticeElapsedTime {
            anchors.centerIn: parent
            startTime: new Date(Date.now() - (12 * 60 + 34) * 1000)
            font.pixelSize: 18
            color: Theme.appBarForeground
          }
        }
        PracticePageController { id: controller }
        PracticeQuestionPager {
          width: parent.width; height: parent.height - 56
          controller: controller
          model: shotQuestions.length
          currentIndex: 0
          pageDelegate: Flickable {
            property int row
            contentHeight: pageColumn.height + 32
            Column {
              id: pageColumn
              x: 16; y: 16; width: parent.width - 32
              Label { text: "第 " + (row + 1) + " 题"; font.pixelSize: 14; color: Theme.primary }
              QuestionHtml {
                width: parent.width
                html: shotQuestions[row].title
                styles: ({ body: "font-size: 16px; line-height: 1.5", p: "margin: 0" })
              }
            }
          }
        }
      }
    }
  )");
  // If the scene fails to load there is no root object. value(0) then gives null where an index
  // would be out of range.
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  // Sets the state, then lets the event loop run so that bindings, layout and pictures can settle
  // before the window is saved. The index matters to the "html" mode; the other modes pass 0.
  const auto shoot = [&](const char* mode, int index, int width, int height, const char* file) {
    window->setProperty("mode", QString::fromLatin1(mode));
    window->setProperty("questionIndex", index);
    window->resize(width, height);
    test::runEventsFor(700);
    return test::saveWindowShot(window, outDir + QLatin1Char('/') + QString::fromLatin1(file));
  };
  // Combined with &= and not &&, so a failed shot does not keep the later ones from being taken.
  bool ok = true;
  ok &= shoot("html", 0, 720, 700, "question_html_seed_q0001.png");
  ok &= shoot("html", 1, 720, 700, "question_html_seed_q0002.png");
  ok &= shoot("html", 2, 720, 1100, "question_html_images.png");
  // At this width the margins leave 328 pixels, less than the 480 the first picture declares, so
  // this shot shows how a picture too wide for its column is treated.
  ok &= shoot("html", 2, 360, 1100, "question_html_images_narrow.png");
  // Titles go from 16 to 25.6 px and options from 15 to 24 px. The value stays on the window until
  // it is set back to 1.0 below.
  window->setProperty("fontMultiple", 1.6);
  ok &= shoot("html", 0, 720, 700, "question_html_font_160.png");
  ok &= shoot("card", 0, 1000, 800, "answer_card_medium.png");
  ok &= shoot("card", 0, 500, 800, "answer_card_compact.png");
  ok &= shoot("pager", 0, 720, 500, "pager_and_clock.png");

  // The question page.
  window->setProperty("fontMultiple", 1.0);
  auto pages = seedViewModels({QStringLiteral("q0001"), QStringLiteral("q0002"), QStringLiteral("q0051"),
                               QStringLiteral("q0057")});
  // Checked before the lookups, because operator[] on the map would quietly insert an empty
  // question for a missing id.
  if (pages.size() < 4) {
    std::cerr << "the seed bank lacks a question of the page shots\n";
    return 1;
  }
  SessionQuestion choice = pages[QStringLiteral("q0002")];
  SessionQuestion multi = pages[QStringLiteral("q0051")];
  SessionQuestion essay = pages[QStringLiteral("q0057")];
  SessionQuestion pictures = pages[QStringLiteral("q0001")];
  // Index 2 is the pictured question appended above. Just the title is replaced; options and right
  // answer remain those of q0001.
  pictures.question.setTitle(questions[2].toMap().value(QStringLiteral("title")).toString());
  // The key of the first option not marked right, which gives withAnswer a wrong pick without
  // assuming which letter is correct.
  QString wrongKey;
  for (const Answer& a : choice.answers) {
    if (a.isright != 1) {
      wrongKey = a.key;
      break;
    }
  }
  // The page is found by its objectName and its model by type among the page's descendants. Either
  // can be missing, and both cases end in the one check below.
  auto* page = window->findChild<QQuickItem*>(QStringLiteral("shot-question-page"));
  auto* pageModel = page ? page->findChild<PracticeQuestionPageModel*>() : nullptr;
  if (!pageModel) {
    std::cerr << "the question page did not load\n";
    return 1;
  }
  // The list is replaced by this single question, so the page's row 0 shows it. The taps come
  // after that, since they act on the question the page holds, and before shoot, whose event run
  // brings them to the screen.
  const auto shootPage = [&](const SessionQuestion& vm, bool recite, const QList<int>& taps, int height,
                             const char* file) {
    shotRows.setQuestions({vm});
    window->setProperty("pageRecite", recite);
    for (int row : taps) pageModel->tapOption(row);
    return shoot("page", 0, 720, height, file);
  };
  ok &= shootPage(choice, false, {}, 760, "page_choice_unanswered.png");
  ok &= shootPage(withAnswer(choice, choice.rightAnswer()), false, {}, 1000, "page_choice_right.png");
  ok &= shootPage(withAnswer(choice, wrongKey), false, {}, 1000, "page_choice_wrong.png");
  ok &= shootPage(choice, true, {}, 1000, "page_recite_unanswered.png");
  ok &= shootPage(multi, false, {0, 1}, 820, "page_multiple_picks.png");
  // The verdict is computed, not set: the shot shows a wrong answer as long as the right answer of
  // q0051 is not exactly "AB".
  ok &= shootPage(withAnswer(multi, QStringLiteral("AB")), false, {}, 1000, "page_multiple_wrong.png");
  ok &= shootPage(withAnswer(pictures, pictures.rightAnswer()), false, {}, 1400, "page_pictures.png");
  ok &= shootPage(essay, false, {}, 760, "page_essay.png");
  ok &= shootPage(essay, true, {}, 1000, "page_essay_recite.png");
  // The theme changes under the loaded window, so the shots from here on also show that the page
  // follows a switch at run time. They come last and the light theme need not be restored.
  AppTheme::instance().setData(createAppTheme(kNightThemeName));
  ok &= shootPage(withAnswer(choice, wrongKey), false, {}, 1000, "page_choice_wrong_dark.png");
  ok &= shootPage(multi, false, {0, 1}, 820, "page_multiple_picks_dark.png");
  ok &= shootPage(withAnswer(multi, QStringLiteral("AB")), false, {}, 1000, "page_multiple_wrong_dark.png");
  ok &= shootPage(choice, true, {}, 1000, "page_recite_unanswered_dark.png");
  return ok ? 0 : 1;
}
