/*
 * Converts sRGB colours to hue, chroma and tone and back, with hue and chroma from CAM16 and tone
 * as CIE L*. Reading a colour is direct, through Cam16::fromArgb and lstarFromArgb. The way back
 * is a search: Hct::solve bisects the chroma, and for each chroma findCamByJ bisects the
 * lightness, converting every candidate to sRGB and reading it back to see what clipping did. Both
 * directions share one set of viewing conditions, so a formula and its inverse must change
 * together. TonalPalette caches solved tones to avoid repeating the search.
 */
#include "ui/theme/material_color.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace pellbrook::material {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWhite[3] = {95.047, 100.0, 108.883};

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -30 gives
// 330, and 725 gives 5.
double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}
double signum(double v) { return v < 0 ? -1.0 : (v == 0 ? 0.0 : 1.0); }

// sRGB channel 0..255 to linear 0..100 and back.
double linearized(int component) {
  const double n = component / 255.0;
  return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}
// The clamp is where a colour outside sRGB gets clipped, and findCamByJ relies on reading the
// clipped result back. Negative input takes the linear branch, so pow is not given a negative
// base.
int delinearized(double linear) {
  const double n = linear / 100.0;
  const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

// Near black the cube root gives way to a straight line. The two meet at t = 216/24389, where both
// give 24/116, and labInvf switches at the same point.
double labF(double t) {
  constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}
double labInvf(double ft) {
  constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
  const double ft3 = ft * ft * ft;
  return ft3 > e ? ft3 : (116.0 * ft - 16.0) / k;
}
// L* 50 gives 100 * (66/116)^3, about 18.4; L* 0 gives 0 and L* 100 gives 100.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }
double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

QRgb argbFromLinear(double r, double g, double b) {
  return qRgb(delinearized(r), delinearized(g), delinearized(b));
}
QRgb argbFromXyz(double x, double y, double z) {
  const double r = 3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z;
  const double g = -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z;
  const double b = 0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z;
  return argbFromLinear(r, g, b);
}
// The luminance of a grey equals its linear channel value, so one channel computed from L* serves
// for all three.
QRgb argbFromLstar(double lstar) {
  const int c = delinearized(yFromLstar(lstar));
  return qRgb(c, c, c);
}

// Standard viewing conditions: D65, a mid-grey background, average surround.
struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc, fl, z;
  double rgbD[3];

  // Built on the first call and only read afterwards.
  static const ViewingConditions& standard() {
    static const ViewingConditions vc = make();
    return vc;
  }

 private:
  static ViewingConditions make() {
    ViewingConditions vc{};
    const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
    const double x = kWhite[0], y = kWhite[1], z = kWhite[2];
    const double rW = x * 0.401288 + y * 0.650173 + z * -0.051461;
    const double gW = x * -0.250268 + y * 1.204414 + z * 0.045854;
    const double bW = x * -0.002079 + y * 0.048952 + z * 0.953127;
    const double f = 0.8 + 2.0 / 10.0;
    vc.c = 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0);
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    vc.nc = f;
    // Each factor blends between 1 (no adaptation, d = 0) and the scale that brings white to 100
    // (d = 1). Here d comes out at about 0.85.
    vc.rgbD[0] = d * (100.0 / rW) + 1.0 - d;
    vc.rgbD[1] = d * (100.0 / gW) + 1.0 - d;
    vc.rgbD[2] = d * (100.0 / bW) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.n = yFromLstar(50.0) / kWhite[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    const double factors[3] = {std::pow(vc.fl * vc.rgbD[0] * rW / 100.0, 0.42),
                               std::pow(vc.fl * vc.rgbD[1] * gW / 100.0, 0.42),
                               std::pow(vc.fl * vc.rgbD[2] * bW / 100.0, 0.42)};
    double rgbA[3];
    for (int i = 0; i < 3; ++i) rgbA[i] = 400.0 * factors[i] / (factors[i] + 27.13);
    // The weights are those of p2 in fromArgb. White therefore gives ac equal to aw there, which
    // puts it at j = 100.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
  }
};

// A colour in CAM16: lightness J, chroma C, hue h, and its UCS coordinates.
struct Cam16 {
  double hue, chroma, j, m, jstar, astar, bstar;

  // The arguments run lightness, chroma, hue, while the returned braces follow the field order
  // with hue first. jstar keeps the ends of the scale and lifts the middle: j = 100 stays 100, and
  // j = 50 becomes 85 / 1.35, about 63.
  static Cam16 fromJch(double j, double c, double h) {
    const auto& vc = ViewingConditions::standard();
    const double m = c * std::pow(vc.fl, 0.25);
    const double hueRadians = h * kPi / 180.0;
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return {h, c, j, m, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
  }

  static Cam16 fromArgb(QRgb argb) {
    const auto& vc = ViewingConditions::standard();
    const double rl = linearized(qRed(argb)), gl = linearized(qGreen(argb)), bl = linearized(qBlue(argb));
    const double x = 0.41233895 * rl + 0.35762064 * gl + 0.18051042 * bl;
    const double y = 0.2126 * rl + 0.7152 * gl + 0.0722 * bl;
    const double z = 0.01932141 * rl + 0.11916382 * gl + 0.95034478 * bl;
    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
    const double rD = vc.rgbD[0] * rC, gD = vc.rgbD[1] * gC, bD = vc.rgbD[2] * bC;
    auto adapt = [&](double v) {
      // A cone response can be negative, so the power is taken of its magnitude and the sign is
      // put back afterwards.
      const double af = std::pow(vc.fl * std::abs(v) / 100.0, 0.42);
      return signum(v) * 400.0 * af / (af + 27.13);
    };
    const double rA = adapt(rD), gA = adapt(gD), bA = adapt(bD);
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // The added turn leaves the cosine below unchanged, which is why toArgb can use the plain hue
    // in the same formula.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // For black a, b and u are all 0. The 0.305 keeps the divisor above zero, and the chroma comes
    // out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double c = alpha * std::sqrt(j / 100.0);
    return fromJch(j, c, hue);
  }

  double distance(const Cam16& other) const {
    const double dJ = jstar - other.jstar, dA = astar - other.astar, dB = bstar - other.bstar;
    return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
  }

  QRgb toArgb() const {
    const auto& vc = ViewingConditions::standard();
    // The guard avoids dividing by zero for black, where j is 0.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * kPi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad), hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    auto unadapt = [&](double v) {
      // Undoes adapt from fromArgb. A response beyond 400 would make the base negative and pow
      // return NaN, hence the floor at 0.
      const double base = std::max(0.0, 27.13 * std::abs(v) / (400.0 - std::abs(v)));
      return signum(v) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
    };
    const double rF = unadapt(rA) / vc.rgbD[0], gF = unadapt(gA) / vc.rgbD[1], bF = unadapt(bA) / vc.rgbD[2];
    const double x = 1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF;
    const double y = 0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF;
    const double z = -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF;
    return argbFromXyz(x, y, z);
  }
};

// The in-gamut colour of this hue and chroma whose tone is nearest `tone`,
// found by bisecting the CAM16 lightness.
std::optional<Cam16> findCamByJ(double hue, double chroma, double tone) {
  double low = 0.0, high = 100.0;
  double bestDL = 1000.0, bestDE = 1000.0;
  std::optional<Cam16> best;
  // Halving a range of 100 down to 0.01 takes at most 14 rounds.
  while (std::abs(low - high) > 0.01) {
    const double mid = low + (high - low) / 2.0;
    const QRgb clipped = Cam16::fromJch(mid, chroma, hue).toArgb();
    const double clippedLstar = lstarFromArgb(clipped);
    const double dL = std::abs(tone - clippedLstar);
    if (dL < 0.2) {
      const Cam16 camClipped = Cam16::fromArgb(clipped);
      // The reference differs from the clipped colour in hue alone, so dE measures the hue shift
      // and not any chroma lost to clipping. The limit of 1.0 corresponds to about 0.58 in UCS
      // coordinates.
      const double dE = camClipped.distance(Cam16::fromJch(camClipped.j, camClipped.chroma, hue));
      // Of the candidates within 0.2 of the tone, the one with the least hue shift wins, and on a
      // tie the later one. With no such candidate the result stays empty, which tells solve to
      // lower the chroma.
      if (dE <= 1.0 && dE <= bestDE) {
        bestDL = dL;
        bestDE = dE;
        best = camClipped;
      }
    }
    if (bestDL == 0.0 && bestDE == 0.0) break;
    if (clippedLstar < tone) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return best;
}

}  // namespace

double lstarFromArgb(QRgb argb) {
  const double y = 0.2126 * linearized(qRed(argb)) + 0.7152 * linearized(qGreen(argb)) +
                   0.0722 * linearized(qBlue(argb));
  return lstarFromY(y);
}

Hct Hct::fromArgb(QRgb argb) {
  const Cam16 cam = Cam16::fromArgb(argb);
  return {cam.hue, cam.chroma, lstarFromArgb(argb)};
}

QRgb Hct::solve(double hue, double chroma, double tone) {
  // Near-greys and tones that round to 0 or 100 skip the search and become a plain grey; a tone of
  // 99.6 is one such case. From here on the chroma is at least 1, so the loop below runs at least
  // once.
  if (chroma < 1.0 || std::lround(tone) <= 0 || std::lround(tone) >= 100) return argbFromLstar(tone);
  hue = sanitizeDegrees(hue);
  // Bisect the chroma: the highest one that still reaches the tone in sRGB.
  double high = chroma, mid = chroma, low = 0.0;
  bool firstLoop = true;
  std::optional<Cam16> answer;
  while (std::abs(low - high) >= 0.4) {
    const std::optional<Cam16> possible = findCamByJ(hue, mid, tone);
    // The first pass tries the full chroma and returns at once if it fits. Otherwise the search
    // narrows between 0 and that chroma: from 48, seven halvings reach 0.375, which is below the
    // 0.4 limit.
    if (firstLoop) {
      if (possible) return possible->toArgb();
      firstLoop = false;
      mid = low + (high - low) / 2.0;
      continue;
    }
    if (!possible) {
      high = mid;
    } else {
      answer = possible;
      low = mid;
    }
    mid = low + (high - low) / 2.0;
  }
  // When no tried chroma reached the tone, the tone is kept and the hue given up.
  return answer ? answer->toArgb() : argbFromLstar(tone);
}

// Solves a tone on first request and remembers it. Hue and chroma have no setters, so the tone
// alone is a sufficient key. This const method writes to the cache, so threads sharing a palette
// must take turns.
QRgb TonalPalette::tone(int t) const {
  const auto it = cache_.find(t);
  if (it != cache_.end()) return it->second;
  const QRgb color = Hct::solve(hue_, chroma_, t);
  cache_.emplace(t, color);
  return color;
}

}  // namespace pellbrook::material
