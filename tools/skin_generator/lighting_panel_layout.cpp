/*
 * Lays out the lighting panel on a five-column grid and returns it as a PanelPart. The part holds
 * skin controls with their rectangles, named pictures each drawn on demand, and a chrome painter
 * for the background. Grid turns a column and row into pixel positions. LightingPanel places each
 * column's controls, then registers pictures sized from those same rectangles so each picture fits
 * its control. The picture lambdas and the chrome copy what they need, so they can run after
 * LightingPanel has returned.
 */
#include <QtCore/QString>

#include "lighting/lighting_record.h"
#include "tools/skin_generator/lighting_panel.h"
#include "tools/skin_generator/main_window_faces.h"
#include "tools/skin_generator/painter_style.h"
#include "tools/skin_generator/panel_pictures.h"

namespace skingen {
namespace {

// The panel is a grid: five columns of 36-pixel rows, with a hairline between
// the columns. Controls are centred in their row.
constexpr int kPadding = tokens::kPadding;
constexpr int kRowPitch = 36;
constexpr int kColumnGap = 24;
// Grid indexes this array by column, and the chrome loops up to kColumnCount, so the count and the
// number of widths go together.
constexpr int kColumnWidths[] = {224, 208, 224, 224, 200};
constexpr int kColumnCount = 5;
constexpr int kLabelWidth = 112;
constexpr int kLabelHeight = 20;

// Holds only the panel rectangle; every position is recomputed from it and the constants, so a
// copy of Grid gives the same answers.
struct Grid {
  QRect area;
  int column(int c) const {
    // Each earlier column adds its width plus the gap. For example, column 2 starts at area.left()
    // + kPadding + 224 + 24 + 208 + 24, i.e. 480 px past the padding.
    int x = area.left() + kPadding;
    for (int i = 0; i < c; ++i) x += kColumnWidths[i] + kColumnGap;
    return x;
  }
  int columnRight(int c) const { return column(c) + kColumnWidths[c]; }
  int row(int r) const { return area.top() + kPadding + r * kRowPitch; }
  // A rectangle of the given size in row r, vertically centred, at x.
  QRect at(int x, int r, int width, int height) const {
    // (kRowPitch − height) / 2 centres in whole pixels: a 24-px control sits 6 px down, 28 px sits
    // 4, 32 px sits 2, and a 20-px label sits 8.
    return QRect(x, row(r) + (kRowPitch - height) / 2, width, height);
  }
  QRect label(int c, int r) const { return at(column(c), r, kLabelWidth, kLabelHeight); }
  // Flush with the column's right edge.
  QRect right(int c, int r, int width, int height) const {
    return at(columnRight(c) - width, r, width, height);
  }
};

QString N(const char* text) {
  // The rate strings come from std::to_string, so they are plain digits and Latin-1 keeps them
  // unchanged.
  return QString::fromLatin1(text);
}

}  // namespace

PanelPart LightingPanel(const QRect& area) {
  PanelPart part;
  const Grid g{area};
  // Every picture is drawn against the panel's surface colour so its edges blend with the panel.
  const QRgb bg = tokens::kSurface;
  // Plain controls get an empty face and -1; sharesWith names the control whose place this one
  // reuses and is empty for most.
  auto add = [&part](std::string key, QRect rect, std::string sharesWith = {}) {
    part.controls.push_back({std::move(key), rect, {}, -1, std::move(sharesWith)});
  };
  auto picture = [&part](std::string file, std::function<QImage()> draw) {
    part.pictures.push_back({std::move(file), std::move(draw)});
  };

  // Column 0: lighting on/off and the effect; the report rate at the foot,
  // which stays visible when the lighting is off.
  add("CONTROL_DengStatic", g.label(0, 0));
  // The busy spinner sits left of the 48-px power switch with 8 px between. 224 − 48 − 8 − 24 puts
  // its left edge 144 px into column 0.
  const QRect busy = g.at(g.columnRight(0) - 48 - 8 - 24, 0, 24, 24);
  add("CONTROL_JDTStatic", busy);
  const QRect power = g.right(0, 0, 48, 24);
  add("CONTROL_DengStaPic", power);
  add("CONTROL_XGcombox", g.at(g.column(0), 1, kColumnWidths[0], 28));
  add("CONTROL_UsbStatic", g.label(0, 4));
  const QRect reportTrack = g.at(g.column(0), 5, kColumnWidths[0], 32);
  // Kept so the chrome can paint the gaps between exactly these segments.
  std::vector<QRect> rateSegments;
  for (int i = 0; i < static_cast<int>(lighting::kPollingRatesHz.size()); ++i) {
    // Segments are 52 × 28 on a 56-px step, inset 2 px in the 32-px track. With four rates the
    // last one ends 222 px in, 2 px short of the 224-px track. Keys count from FUNC_REPORT1 while
    // i starts at 0.
    const QRect rect(reportTrack.left() + 2 + i * 56, reportTrack.top() + 2, 52, 28);
    rateSegments.push_back(rect);
    const std::string rate = std::to_string(lighting::kPollingRatesHz[static_cast<std::size_t>(i)]);
    part.controls.push_back(
        {"FUNC_REPORT" + std::to_string(i + 1), rect, SegmentFace(N(rate.c_str())), -1, {}});
  }

  // Column 1: brightness, speed and direction.
  add("CONTROL_LightStatic", g.label(1, 0));
  // At 204 px, the sliders end 4 px short of column 1's 208.
  const QRect light = g.at(g.column(1), 1, 204, 28);
  add("CONTROL_LightSlider", light);
  add("CONTROL_SpeedStatic", g.label(1, 2));
  const QRect speed = g.at(g.column(1), 3, 204, 28);
  add("CONTROL_SpeedSlider", speed);
  // The three direction variants share one place: the program moves the
  // label and the two pictures there per effect.
  const QRect directionLabel = g.label(1, 4);
  // first sits 48 px left of second, leaving 8 px between the two 40-px pictures.
  const QRect first = g.right(1, 4, 40, 32).translated(-48, 0);
  const QRect second = g.right(1, 4, 40, 32);
  add("CONTROL_BLFXStatic", directionLabel);
  add("CONTROL_BLFXLStaPic", first);
  add("CONTROL_BLFXRStaPic", second);
  // Variants 2 and 3 reuse the exact rectangles and name the base control as the one whose place
  // they share.
  for (const char* n : {"2", "3"}) {
    add(std::string("CONTROL_BLFXStatic") + n, directionLabel, "CONTROL_BLFXStatic");
    add(std::string("CONTROL_BLFXLStaPic") + n, first, "CONTROL_BLFXLStaPic");
    add(std::string("CONTROL_BLFXRStaPic") + n, second, "CONTROL_BLFXRStaPic");
  }

  // Column 2: the colours of the effects.
  add("CONTROL_HXysStatic", g.label(2, 0));
  add("CONTROL_HXysButton", g.right(2, 0, 64, 24));
  add("CONTROL_HXsjsStatic", g.label(2, 1));
  const QRect hxMulti = g.right(2, 1, 48, 24);
  add("CONTROL_HXsjsStaPic", hxMulti);
  add("CONTROL_FYYSStatic", g.label(2, 2));
  add("CONTROL_FYYSButton", g.right(2, 2, 64, 24));
  add("CONTROL_FYSJSStatic", g.label(2, 3));
  add("CONTROL_FYSJSStaPic", g.right(2, 3, 48, 24));
  struct Choice {
    const char* key;
    const char* file;
    QColor colour;
  };
  const Choice choices[] = {{"CONTROL_HONGPIC", "hong", QColor(229, 72, 77)},
                            {"CONTROL_HUANGPIC", "huang", QColor(245, 200, 66)},
                            {"CONTROL_LVPIC", "lv", QColor(76, 200, 110)},
                            {"CONTROL_LANPIC", "lan", QColor(64, 132, 246)}};
  // Taken from the placed rectangles, so the choice pictures match the controls; all four are 32 ×
  // 32.
  QSize choiceSize(32, 32);
  for (int i = 0; i < 4; ++i) {
    // Four 32-px choices on a 40-px step end 152 px in, inside column 2's 224.
    const QRect rect = g.at(g.column(2) + i * 40, 4, 32, 32);
    add(choices[i].key, rect);
    choiceSize = rect.size();
  }

  // Column 3: the custom colouring: brush colour, base colour, tools, layouts.
  add("CONTROL_USERysStatic", g.label(3, 0));
  add("CONTROL_USERysButton", g.right(3, 0, 64, 24));
  add("CONTROL_USERjsStatic", g.label(3, 1));
  add("CONTROL_USERjsButton", g.right(3, 1, 64, 24));
  add("CONTROL_USERgjStatic", g.label(3, 2));
  const QRect brush = g.right(3, 2, 32, 32).translated(-40, 0);
  const QRect base = g.right(3, 2, 32, 32);
  add("CONTROL_USERgjStaPic1", brush);
  add("CONTROL_USERgjStaPic2", base);
  add("CONTROL_umCombo", g.at(g.column(3), 3, kColumnWidths[3], 28));

  // Column 4: the RGB boxes and the eight swatches.
  add("CONTROL_RGBStatic", g.label(4, 0));
  const char* channels[] = {"COLOR_R", "COLOR_G", "COLOR_B"};
  // Three 44-px boxes on a 52-px step span 148 px of column 4's 200.
  for (int i = 0; i < 3; ++i) add(channels[i], g.at(g.column(4) + i * 52, 1, 44, 24));
  const QColor swatches[] = {{235, 99, 30}, {255, 0, 0},   {0, 126, 255}, {90, 255, 0},
                             {234, 255, 0}, {255, 192, 0}, {255, 0, 180}, {174, 0, 255}};
  QSize swatchSize;
  for (int i = 0; i < 8; ++i) {
    // i % 4 picks the slot and i / 4 the row, so the sixth swatch (i = 5) lands in slot 1 of row
    // 3. Four across end at 3 × 52 + 44 = 200, exactly column 4's width.
    const QRect rect = g.at(g.column(4) + (i % 4) * 52, 2 + i / 4, 44, 24);
    add("CONTROL_Color" + std::to_string(i + 1), rect);
    swatchSize = rect.size();
  }

  // The pictures, each the size of its control.
  picture("dengup.bmp", [=] { return ToggleSwitchPicture(power.size(), false, false, bg); });
  picture("dengdown.bmp", [=] { return ToggleSwitchPicture(power.size(), true, false, bg); });
  picture("sjsup.bmp", [=] { return ToggleSwitchPicture(hxMulti.size(), false, true, bg); });
  picture("sjsdown.bmp", [=] { return ToggleSwitchPicture(hxMulti.size(), true, true, bg); });
  // Six levels per slider: brightness pictures are named 0.bmp to 5.bmp and speed pictures 6.bmp
  // to 11.bmp, so the two sets never share a name.
  for (int level = 0; level < 6; ++level) {
    picture(std::to_string(level) + ".bmp",
            [=] { return SliderPicture(light.size(), level, SliderKind::kBrightness, bg); });
    picture(std::to_string(level + 6) + ".bmp",
            [=] { return SliderPicture(speed.size(), level, SliderKind::kSpeed, bg); });
  }
  struct Tile {
    const char* name;
    Icon glyph;
  };
  const Tile tiles[] = {{"left", Icon::kArrowLeft},
                        {"right", Icon::kArrowRight},
                        {"up", Icon::kArrowUp},
                        {"down", Icon::kArrowDown}};
  // Every direction tile is drawn at first's size; second has the same 40 × 32 size, so one
  // picture fits either place.
  for (const Tile& tile : tiles) {
    const Icon glyph = tile.glyph;
    picture(std::string(tile.name) + "up.bmp",
            [=] { return TilePicture(first.size(), glyph, false, bg); });
    picture(std::string(tile.name) + "down.bmp",
            [=] { return TilePicture(first.size(), glyph, true, bg); });
  }
  picture("kuosan.bmp", [=] { return TilePicture(first.size(), Icon::kSpread, false, bg); });
  picture("kuosandown.bmp", [=] { return TilePicture(first.size(), Icon::kSpread, true, bg); });
  picture("julong.bmp", [=] { return TilePicture(first.size(), Icon::kGather, false, bg); });
  picture("julongdown.bmp", [=] { return TilePicture(first.size(), Icon::kGather, true, bg); });
  for (const Choice& choice : choices) {
    const QColor colour = choice.colour;
    picture(std::string(choice.file) + ".bmp",
            [=] { return ColourChoicePicture(choiceSize, colour, false, bg); });
    picture(std::string(choice.file) + "ok.bmp",
            [=] { return ColourChoicePicture(choiceSize, colour, true, bg); });
  }
  picture("user1up.bmp", [=] { return TilePicture(brush.size(), Icon::kBrush, false, bg); });
  picture("user1down.bmp", [=] { return TilePicture(brush.size(), Icon::kBrush, true, bg); });
  picture("user2up.bmp", [=] { return TilePicture(base.size(), Icon::kBucket, false, bg); });
  picture("user2down.bmp", [=] { return TilePicture(base.size(), Icon::kBucket, true, bg); });
  for (int i = 0; i < 8; ++i) {
    const QColor colour = swatches[i];
    picture("Color" + std::to_string(i + 1) + ".bmp",
            [=] { return SwatchPicture(swatchSize, colour, bg); });
  }
  // Files are named jdt1 to jdt10, while SpinnerPicture gets the 0-based frame and the total of
  // 10.
  constexpr int kSpinnerFrames = 10;
  for (int i = 0; i < kSpinnerFrames; ++i)
    picture("jdt" + std::to_string(i + 1) + ".bmp",
            [=] { return SpinnerPicture(busy.size(), i, kSpinnerFrames, bg); });

  // Framing: the surface, hairlines between the columns and the report
  // rate's groove. Nothing else, so the panel still looks whole when the
  // lighting is off and only column 0's switch and report rate remain.
  part.chrome = [area, reportTrack, rateSegments, g](QPainter& p) {
    PaintSurface(p, area);
    for (int c = 1; c < kColumnCount; ++c) {
      // column(c) − 12 is the middle of the 24-px gap before column c; each divider stops 20 px
      // short of the top and bottom.
      const int x = g.column(c) - kColumnGap / 2;
      PaintDivider(p, QPoint(x, area.top() + 20), QPoint(x, area.bottom() - 20));
    }
    PaintTrack(p, reportTrack);
    PaintSegmentGaps(p, rateSegments);
  };
  return part;
}

}  // namespace skingen
