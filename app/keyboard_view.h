// The on-screen keyboard of the main window: its key buttons pressed in where
// a key does something of its own (with the tooltip saying what), the key
// colours as frames (the lighting core's KeyView), the live preview drawn in
// one piece, the G-key bank captions, the pressed profile button, Flip and
// its hover arrows. Window's thread only.
#pragma once

#include <QObject>
#include <QPixmap>
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/keyboard_session.h"
#include "lighting/key_view.h"
#include "skin/png_button.h"

class QLabel;
class QPainter;
class QRect;
class QWidget;

namespace app {

class KeyboardView : public QObject, public lighting::KeyView {
  Q_OBJECT

 public:
  KeyboardView() = default;

  // The window's buttons, laid out; `pictures` are the window's normal,
  // over, down and disabled pictures, `flipPictures` loads the Flip
  // indicator's alternate set when Flip is first on.
  struct Parts {
    QWidget* window = nullptr;
    std::string skinFile;
    const std::map<int, skin::CPngButton*>* buttons = nullptr;
    std::array<const QPixmap*, 4> pictures{};
    QPixmap arrowSheet;
    std::function<std::array<QPixmap, 2>()> flipPictures;
    std::function<int()> readFlip;
  };
  void Attach(Parts parts);
  bool attached() const { return parts_.buttons != nullptr; }

  skin::CPngButton* Control(int id) const;

  // Every key button as the faces say.
  void ShowFaces(const std::vector<KeyFace>& faces);
  void ShowGKeyBank(int bank);
  void ShowPressedProfile(int slot);
  // Flip as the settings say: F1..F4 or the D keys enabled.
  void ApplyFlip();
  // Draws the live preview's frames over the window (its paint event).
  void Paint(QPainter& painter, const QRect& area) const;

  // lighting::KeyView
  void ShowFrame(int controlId, lighting::Colour colour) override;
  void ClearFrame(int controlId) override;
  void ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) override;
  void PreviewAnimating(bool on) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The hover hint of a Flip button: the arrow of where Flip turns next.
  void ShowFlipArrow(int button);

  Parts parts_;
  std::array<QPixmap, 2> flipPictures_;
  QLabel* hoverArrow_ = nullptr;
  // The live preview animates: the key buttons are hidden and the window
  // draws their frames itself, in one repaint per step.
  bool previewDrawing_ = false;
};

}  // namespace app
