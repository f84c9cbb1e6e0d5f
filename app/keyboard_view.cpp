/*
 * Drives the main window's skinned key buttons, both for the window and as the lighting core's
 * KeyView. Attach must come first: Control looks every id up in parts_.buttons and returns null
 * until then, so each method that touches a button does nothing before it. Key colours arrive as
 * frames on the buttons. While a live preview animates, the key buttons are hidden and Paint,
 * called from the window's paint event, draws their frames from each button's stored frame state.
 * Flip is read anew through parts_.readFlip on each call, and the hover arrow follows the Flip
 * button under the pointer.
 */
#include "app/keyboard_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "app/main_window_layout.h"
#include "model/button_table.h"
#include "skin/skin_layout.h"

namespace app {
namespace {

// The buttons whose frames the live preview colours: the button table's
// keys and the Fn key (the G keys keep their captions and stay buttons).
template <typename Visit>
void ForPreviewKeys(Visit visit) {
  for (const model::KeyButton& row : model::KeyButtons()) visit(row.controlId);
  visit(model::kFnButtonId);
}

QColor QtColour(lighting::Colour colour) {
  return QColor(lighting::Red(colour), lighting::Green(colour), lighting::Blue(colour));
}

}  // namespace

// hoverArrow_ is a child label of the window and starts hidden. The event filter on the two Flip
// buttons is what lets eventFilter see their Enter and Leave.
void KeyboardView::Attach(Parts parts) {
  parts_ = std::move(parts);
  hoverArrow_ = new QLabel(parts_.window);
  hoverArrow_->hide();
  // The Flip buttons show which way Flip turns while the pointer is on them.
  for (int id : {kFlipButtonLeft, kFlipButtonRight})
    if (skin::CPngButton* button = Control(id)) button->installEventFilter(this);
}

// Returns null when Attach has not run or the id is not in the map. Every caller here tests the
// result, so unknown ids are skipped quietly.
skin::CPngButton* KeyboardView::Control(int id) const {
  if (parts_.buttons == nullptr) return nullptr;
  const auto found = parts_.buttons->find(id);
  return found == parts_.buttons->end() ? nullptr : found->second;
}

void KeyboardView::ShowFaces(const std::vector<KeyFace>& faces) {
  for (const KeyFace& face : faces) {
    skin::CPngButton* button = Control(face.controlId);
    if (button == nullptr) continue;
    button->SetSelected(face.pressed, true);
    button->SetTooltip(QString::fromStdString(face.tooltip), true);
  }
}

// Needs at least nine entries in kGKeyButtonIds. The first five get bank captions: bank 0 gives A1
// to A5, and any other bank gives B1 to B5 (bank 1, g = 2 gives "B3"). The other four are cleared,
// and the bank button is pressed for any nonzero bank.
void KeyboardView::ShowGKeyBank(int bank) {
  for (int g = 0; g < 5; ++g)
    if (skin::CPngButton* button = Control(model::kGKeyButtonIds[static_cast<std::size_t>(g)]))
      button->setText(QStringLiteral("%1%2").arg(bank == 0 ? 'A' : 'B').arg(g + 1));
  for (int g = 5; g < 9; ++g)
    if (skin::CPngButton* button = Control(model::kGKeyButtonIds[static_cast<std::size_t>(g)]))
      button->setText(QString());
  if (skin::CPngButton* button = Control(kBankButton)) button->SetSelected(bank != 0, true);
}

// Only the button of the given slot is pressed. A slot outside 0 to 2 leaves all three released.
void KeyboardView::ShowPressedProfile(int slot) {
  for (int s = 0; s < 3; ++s)
    if (skin::CPngButton* button = Control(kFirstProfileButton + s))
      button->SetSelected(s == slot, true);
}

// Flip counts as on only when readFlip is set and returns nonzero. The alternate indicator
// pictures are loaded the first time Flip is on, and kept for later calls. Flip swaps only the
// first two indicator pictures; the others stay the window's.
void KeyboardView::ApplyFlip() {
  const bool flipped = parts_.readFlip && parts_.readFlip() != 0;
  for (int id = 1010; id <= 1013; ++id)
    if (skin::CPngButton* button = Control(id)) button->setEnabled(!flipped);
  for (int id = model::kFirstDKeyButtonId; id <= model::kLastDKeyButtonId; ++id)
    if (skin::CPngButton* button = Control(id)) button->setEnabled(flipped);
  if (skin::CPngButton* indicator = Control(kFlipIndicator)) {
    if (flipped && flipPictures_[0].isNull() && parts_.flipPictures)
      flipPictures_ = parts_.flipPictures();
    const auto& pictures = parts_.pictures;
    indicator->SetStateImages(flipped ? &flipPictures_[0] : pictures[0],
                              flipped ? &flipPictures_[1] : pictures[1], pictures[2], pictures[3],
                              pictures[0], true);
  }
  // A hover arrow already showing is redrawn for the Flip button under the pointer, so it points
  // the new way at once.
  if (hoverArrow_ != nullptr && hoverArrow_->isVisible()) {
    for (int id : {kFlipButtonLeft, kFlipButtonRight})
      if (skin::CPngButton* button = Control(id); button != nullptr && button->underMouse())
        ShowFlipArrow(id);
  }
}

// Builds the sprite name from the Flip state and the side: Flip on and the left button give
// "UP_ARROW_LEFT1". The sprite's size comes from the skin file, and it is placed at that side's
// arrow position. raise keeps it above the buttons.
void KeyboardView::ShowFlipArrow(int button) {
  // With Flip on the arrows point up (back to F1..F4), otherwise down.
  const bool flipped = parts_.readFlip && parts_.readFlip() != 0;
  const bool left = button == kFlipButtonLeft;
  const std::string sprite =
      std::string(flipped ? "UP_ARROW_" : "DOWN_ARROW_") + (left ? "LEFT" : "RIGHT") + "1";
  const skin::SkinRect from = skin::ReadSkinRect(parts_.skinFile, skin::kButtonSection2, sprite);
  const skin::SkinRect at = skin::ReadSkinRect(parts_.skinFile, skin::kButtonSection2,
                                               left ? "LEFT_ARROW" : "RIGHT_ARROW");
  hoverArrow_->setPixmap(parts_.arrowSheet.copy(from.left, from.top, from.width, from.height));
  hoverArrow_->setGeometry(at.left, at.top, from.width, from.height);
  hoverArrow_->show();
  hoverArrow_->raise();
}

// Only Enter and Leave on the two Flip buttons are acted on. The event is always passed on, never
// consumed.
bool KeyboardView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    for (int id : {kFlipButtonLeft, kFlipButtonRight}) {
      if (watched != Control(id)) continue;
      if (event->type() == QEvent::Enter)
        ShowFlipArrow(id);
      else
        hoverArrow_->hide();
    }
  }
  return QObject::eventFilter(watched, event);
}

// While previewDrawing_ is set the button is hidden, so the window area under it is repainted and
// Paint draws the new frame.
void KeyboardView::ShowFrame(int controlId, lighting::Colour colour) {
  if (skin::CPngButton* button = Control(controlId)) {
    button->SetFrameMode(true, QtColour(colour));
    if (previewDrawing_) parts_.window->update(button->geometry());
  }
}

void KeyboardView::ClearFrame(int controlId) {
  if (skin::CPngButton* button = Control(controlId)) {
    button->SetFrameMode(false, QColor(0, 0, 0));
    button->SetSelected(false, true);
    if (previewDrawing_) parts_.window->update(button->geometry());
  }
}

// Example: keys at (0,0,10,10) and (12,0,10,10) give one update of (0,0,22,10). With no changes,
// or no known buttons, the rectangle stays empty and nothing is repainted.
void KeyboardView::ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) {
  // One repaint of the rectangle around them: a hundred separate ones
  // cost Qt far more in region arithmetic than in drawing.
  QRect changed;
  for (const lighting::KeyView::FrameChange& change : changes) {
    skin::CPngButton* button = Control(change.controlId);
    if (button == nullptr) continue;
    if (change.colour) {
      button->SetFrameMode(true, QtColour(*change.colour), false);
    } else {
      button->SetFrameMode(false, QColor(0, 0, 0), false);
      button->SetSelected(false, false);
    }
    changed |= button->geometry();
  }
  if (!changed.isEmpty()) parts_.window->update(changed);
}

// Repeated calls with the same value do nothing. On hides every preview key and off shows them
// again; in both cases the union of their geometries is repainted once.
void KeyboardView::PreviewAnimating(bool on) {
  if (on == previewDrawing_ || !attached()) return;
  previewDrawing_ = on;
  // A hundred button repaints per step cost Qt far more than the window
  // drawing the frames over its own background, which shows the keys'
  // faces already. Key clicks do nothing while an effect animates.
  QRect keys;
  ForPreviewKeys([&](int id) {
    if (skin::CPngButton* button = Control(id)) {
      button->setVisible(!on);
      keys |= button->geometry();
    }
  });
  parts_.window->update(keys);
}

// Hidden buttons keep their geometry and frame state. Only those in frame mode that meet the paint
// area are drawn.
void KeyboardView::Paint(QPainter& painter, const QRect& area) const {
  if (!previewDrawing_) return;
  ForPreviewKeys([&](int id) {
    const skin::CPngButton* button = Control(id);
    if (button != nullptr && button->InFrameMode() && area.intersects(button->geometry()))
      skin::DrawFrame(painter, button->geometry(), button->FrameColour());
  });
}

}  // namespace app
