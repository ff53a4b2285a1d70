#pragma once

#include <QRgb>

#include <map>

namespace pellbrook::material {

// The Material 3 colour model: colours as hue, chroma (CAM16 under standard
// viewing conditions) and tone (CIE L*), and tonal palettes of one hue and
// chroma at any tone.

struct Hct {
  double hue = 0;
  double chroma = 0;
  double tone = 0;

  static Hct fromArgb(QRgb argb);
  // The colour of this hue and chroma at `tone`, with the chroma reduced as far
  // as sRGB needs.
  static QRgb solve(double hue, double chroma, double tone);
};

double lstarFromArgb(QRgb argb);

class TonalPalette {
 public:
  TonalPalette() = default;
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  QRgb tone(int tone) const;
  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_ = 0;
  double chroma_ = 0;
  mutable std::map<int, QRgb> cache_;
};

}  // namespace pellbrook::material
