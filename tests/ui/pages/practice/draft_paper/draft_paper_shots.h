#pragma once
// Screenshots of the draft paper on the practice screen (part of practice_screen_shots).

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>

#include <functional>

namespace pellbrook::test {

// Opens the practice screen of the router's visible entry in a window of the given size.
using PracticeScreenOpener = std::function<QQuickWindow*(QQmlApplicationEngine& engine, int width, int height)>;

// Draws with every tool and colour through the window's mouse and saves the
// sheet at 900×600 and 1920×1080 in the default and night themes, zoomed and
// turned, with the keyboard's focus on the board, and over a stored drawing
// that cannot be read. False when a shot could not be taken.
bool shootDraftPaper(const PracticeScreenOpener& openScreen, const QString& outDir);

}  // namespace pellbrook::test
