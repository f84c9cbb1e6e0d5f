// The windows' message boxes and questions: one call, with a seam through
// which tests give the answer instead of a person (beside the file
// chooser's seam).
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace skin {

// Given the text, the caption and the buttons; returns the button pressed.
using MessageSeam = std::function<QMessageBox::StandardButton(
    const QString& text, const QString& caption, QMessageBox::StandardButtons buttons)>;
void SetMessageSeam(MessageSeam seam);

// Shows the box (or asks the seam) and returns the button pressed; `labels`
// gives buttons words of their own.
QMessageBox::StandardButton Ask(
    QWidget* parent, const QString& text, const QString& caption,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
    const QList<QPair<QMessageBox::StandardButton, QString>>& labels = {});

}  // namespace skin
