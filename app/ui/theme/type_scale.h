#pragma once

// The text sizes of the app, in pixels, smallest first: every page and widget
// takes its sizes from here (in QML as Theme.fontSize...), so that a size is
// chosen once for its role rather than anew on each page. The same in every
// theme; the practice screen's own text scale multiplies the sizes it uses.
namespace pellbrook::type_scale {

inline constexpr int kTiny = 11;            // tags, chips, tiny badges
inline constexpr int kCaption = 12;         // times, counts, footnotes
inline constexpr int kSmall = 13;           // a row's second line, hints, labels
inline constexpr int kBody = 14;            // running text, fields, buttons
inline constexpr int kBodyLarge = 15;       // a row's title, emphasised text
inline constexpr int kSubtitle = 16;        // card titles, question text
inline constexpr int kTitle = 18;           // section titles, bars
inline constexpr int kTitleLarge = 20;      // page titles, large figures in rows
inline constexpr int kHeading = 22;         // a page's heading
inline constexpr int kHeadingLarge = 24;    // a card's big heading, a balance
inline constexpr int kDisplaySmall = 26;    // figures on stat cards
inline constexpr int kDisplay = 32;         // a progress figure
inline constexpr int kDisplayLarge = 44;    // the one figure a page is about

}  // namespace pellbrook::type_scale
