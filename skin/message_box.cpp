/*
 * Answers each question either from the installed seam, which sees only the text, caption and
 * buttons, or from a modal QMessageBox with no icon. The seam is one static shared by every call.
 */
#include "skin/message_box.h"

#include <QAbstractButton>

namespace skin {
namespace {

MessageSeam& Seam() {
  static MessageSeam seam;
  return seam;
}

}  // namespace

void SetMessageSeam(MessageSeam seam) {
  Seam() = std::move(seam);
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, const QString& caption,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                const QList<QPair<QMessageBox::StandardButton, QString>>& labels) {
  if (Seam()) return Seam()(text, caption, buttons);
  QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  for (const auto& [button, label] : labels)
    if (QAbstractButton* shown = box.button(button)) shown->setText(label);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace skin
