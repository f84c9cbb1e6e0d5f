/*
 * Paints the image button from shared state images that it does not own. CurrentFace turns the
 * enabled, toggle, pressed, hover and selected flags into a face through ChooseButtonFace, and
 * ImageOf maps that face to a picture. paintEvent then copies the button's own rectangle out of
 * that picture, or draws a bare frame instead, then draws the caption and finally runs the
 * after-paint callback. The setters only store state and repaint when asked to; hover comes from
 * the enter and leave events.
 */
#include "skin/png_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace skin {
namespace {
// Captions are cut to this many characters both where they are measured and where they are drawn,
// so CaptionRect and paintEvent always work on the same text.
constexpr int kCaptionCharacters = 259;

QFont::Weight QtWeight(int weight) {
  // Qt's scale ends at 900; heavier requests are its heaviest.
  return static_cast<QFont::Weight>(std::clamp(weight, 100, 900));
}
}  // namespace

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
  // Qt does not clear the area behind the button before painting, since the copied image covers
  // the whole rectangle; SetFrameMode turns this off while the frame is shown.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_Hover);
  // Clicking the button never takes the keyboard focus away from another control.
  setFocusPolicy(Qt::NoFocus);
}

void CPngButton::SetPlacedImages(int originX, int originY, const QPixmap* normal,
                                 const QPixmap* hover, const QPixmap* pressed,
                                 const QPixmap* disabled, const QPixmap* selected, bool redraw) {
  originX_ = originX;
  originY_ = originY;
  // Hover is cleared without a repaint, so a button placed under a resting cursor shows its normal
  // face until the cursor next enters it.
  hover_ = false;
  setDown(false);
  SetStateImages(normal, hover, pressed, disabled, selected, redraw);
}

void CPngButton::SetStateImages(const QPixmap* normal, const QPixmap* hover, const QPixmap* pressed,
                                const QPixmap* disabled, const QPixmap* selected, bool redraw) {
  images_ = {normal, hover, pressed, disabled, selected};
  if (redraw) repaint();
}

void CPngButton::SetToggleImages(const QPixmap* imageA, const QPixmap* imageB, bool toggleMode,
                                 bool toggleState, bool redraw) {
  toggleA_ = imageA;
  toggleB_ = imageB;
  toggleMode_ = toggleMode;
  toggleState_ = toggleState;
  if (redraw) repaint();
}

void CPngButton::SetSelected(bool selected, bool redraw) {
  selected_ = selected;
  if (redraw) repaint();
}

void CPngButton::SetFrameMode(bool on, QColor colour, bool repaint) {
  frameMode_ = on;
  frameColour_ = colour;
  // Inside the frame the window shows through: Qt then draws the window's
  // background there first.
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  if (repaint) update();
}

void CPngButton::SetCaptionStyle(const CaptionStyle& style) {
  caption_ = style;
  update();
}

void CPngButton::SetCaptionRotation(int escapement, bool rotate) {
  escapement_ = escapement;
  rotate_ = rotate;
  update();
}

void CPngButton::SetTooltip(const QString& text, bool activate) {
  if (!text.isEmpty()) tooltip_ = text;
  tooltipActive_ = activate;
  setToolTip(tooltipActive_ ? tooltip_ : QString());
}

ButtonFace CPngButton::CurrentFace() const {
  ButtonFlags flags;
  flags.enabled = isEnabled();
  flags.toggleMode = toggleMode_;
  flags.toggleOn = toggleState_;
  flags.pressed = isDown();
  flags.hover = hover_;
  flags.selected = selected_;
  return ChooseButtonFace(flags);
}

const QPixmap* CPngButton::ImageOf(ButtonFace face) const {
  switch (face) {
    case ButtonFace::kToggleA:
      return toggleA_;
    case ButtonFace::kToggleB:
      return toggleB_;
    default:
      // Non-toggle faces index `images_` with the caption-colour index, so the image order must
      // stay the same as CaptionStyle::colours.
      return images_[CaptionColourIndex(face)];
  }
}

QFont CPngButton::CaptionFont() const {
  QFont font(caption_.face);
  // The negated height is used as the pixel size; a result of zero or below becomes 1, the
  // smallest size setPixelSize accepts.
  font.setPixelSize(std::max(1, -CaptionFontHeight(caption_.pointSize, logicalDpiY())));
  font.setWeight(QtWeight(CaptionFontWeight(rotate_)));
  return font;
}

QRect CPngButton::CaptionRect() const {
  // Right and bottom are exclusive edges, with the right and bottom margins added to the button's
  // size. For an 80x24 button with no margins the box runs from 0 to 80 and the QRect below from 0
  // to 79, which is 80 pixels wide.
  CaptionBox box{caption_.marginLeft, caption_.marginTop, width() + caption_.marginRight,
                 height() + caption_.marginBottom};
  if (rotate_) {
    const QFontMetrics metrics(CaptionFont());
    const QString text = this->text().left(kCaptionCharacters);
    box = RotatedCaptionBox(box, escapement_, metrics.horizontalAdvance(text), metrics.height());
  }
  return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
}

void DrawFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
  // The outline from (1, 1) to (width - 1, height - 1) of a 2-pixel pen, as
  // four filled bands: a wide pen would go through the slow stroker, and
  // the live preview draws a hundred of these every 50 ms.
  const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  // Top and bottom bands span the full width; the side bands fill only the rows between them, so
  // the corners are not filled twice. For a button 10 pixels high, the bands cover rows 0–1 and
  // 8–9, and the sides cover rows 2–7 (10 - 4 = 6 rows).
  painter.fillRect(x, y, w, 2, colour);
  painter.fillRect(x, y + h - 2, w, 2, colour);
  painter.fillRect(x, y + 2, 2, h - 4, colour);
  painter.fillRect(x + w - 2, y + 2, 2, h - 4, colour);
}

void CPngButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ButtonFace face = CurrentFace();
  // In frame mode the state images are not drawn at all; the caption is still drawn over the
  // frame.
  if (frameMode_) {
    DrawFrame(painter, rect(), frameColour_);
  } else if (const QPixmap* image = ImageOf(face)) {
    // The skin position is one pixel right of and below the picture's corner.
    painter.drawPixmap(0, 0, *image, originX_ - 1, originY_ - 1, width(), height());
  }
  if (caption_.enabled) {
    const int colourIndex = CaptionColourIndex(face);
    // A face with no caption colour (negative index) keeps the colour used for the previous paint.
    if (colourIndex >= 0) lastTextColour_ = caption_.colours[colourIndex];
    painter.setPen(lastTextColour_);
    painter.setFont(CaptionFont());
    const QString text = this->text().left(kCaptionCharacters);
    const QRect rect = CaptionRect();
    if (escapement_ == 0) {
      painter.drawText(rect, caption_.format, text);
    } else {
      // Turned text: draw it about the rectangle's centre, counter-clockwise
      // for a positive escapement.
      painter.translate(rect.center());
      // QPainter turns clockwise for positive angles, so the angle is negated; an escapement of
      // 900 turns the text 90° counter-clockwise. The rectangle is then shifted so that it is
      // centred on the new origin.
      painter.rotate(-escapement_ / 10.0);
      painter.drawText(rect.translated(-rect.center()), caption_.format, text);
      painter.resetTransform();
    }
  }
  // `normalDrawn` depends only on the face, so in frame mode it is true whenever the face is
  // normal, even though no image was drawn.
  if (afterPaint_) afterPaint_(this, face == ButtonFace::kNormal);
}

void CPngButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  // The tooltip is set again on each entry, so a later SetTooltip change shows the next time the
  // cursor comes in.
  setToolTip(tooltipActive_ ? tooltip_ : QString());
  // An immediate repaint, not a queued update, so the hover face shows at once.
  repaint();
  QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
  hover_ = false;
  repaint();
  QAbstractButton::leaveEvent(event);
}

void CPngButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Fast clicks are separate clicks: the second press of a double click is a
  // press like any other.
  mousePressEvent(event);
}

bool CPngButton::hitButton(const QPoint& pos) const {
  // The whole rectangle reacts to the mouse, including pixels that look transparent in the image.
  return rect().contains(pos);
}

}  // namespace skin
