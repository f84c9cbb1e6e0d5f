// A picture that can be clicked: the lighting panel's switches, direction
// and colour-choice pictures and tools are plain pictures the user clicks.
#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace lighting::panel {

class PictureButton : public QLabel {
  Q_OBJECT

 public:
  explicit PictureButton(QWidget* parent = nullptr) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
  }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->pos());
    pressed_ = false;
    if (click) emit clicked();
  }

 private:
  bool pressed_ = false;
};

}  // namespace lighting::panel
