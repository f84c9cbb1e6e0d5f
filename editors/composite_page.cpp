/*
 * Builds a dialog page's controls from the dialog's skin file and keeps them in widgets_, so
 * SetShown shows or hides them all at once. Image buttons are also kept in imageButtons_ with
 * their showsChoice flag, so that SetPictures can later give each one the page's picture set.
 */
#include "editors/composite_page.h"

#include "settings/language_table.h"
#include "skin/base_dialog.h"
#include "skin/control_style.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"

namespace editors {

// The dialog becomes the QObject parent, so the page is destroyed together with the dialog.
CompositePage::CompositePage(skin::CBaseDialog* dialog, std::string skinFile)
    : QObject(dialog), dialog_(dialog), skinFile_(std::move(skinFile)) {}

void CompositePage::SetShown(bool shown) {
  for (QWidget* widget : widgets_) widget->setVisible(shown);
}

void CompositePage::SetPictures(const PagePictures& pictures) {
  // Each button gets normal, over, down and disabled pictures. Its last picture is the down one
  // for buttons that show a choice and the normal one for the others.
  for (const auto& [button, showsChoice] : imageButtons_)
    button->SetStateImages(pictures[0], pictures[1], pictures[2], pictures[3],
                           showsChoice ? pictures[2] : pictures[0], true);
}

void CompositePage::Place(QWidget* control, const char* skinKey) const {
  skin::PlaceControl(control, skinFile_, skin::kButtonSection, skinKey);
  // Found by their skin key, as tests and accessibility tools do.
  if (control->objectName().isEmpty()) control->setObjectName(QString::fromLatin1(skinKey));
}

skin::ColorStatic* CompositePage::AddLabel(const char* skinKey) {
  auto* label = Add(skinKey, new skin::ColorStatic(QString(), dialog_));
  label->SetTextColour(skin::Colours().text);
  label->SetFontHeight(13);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setWordWrap(true);
  return label;
}

skin::CPngButton* CompositePage::AddImageButton(const char* skinKey, bool showsChoice) {
  auto* button = new skin::CPngButton(dialog_);
  // The pictures come with the page (SetPictures).
  skin::PlaceImageButton(button, skinFile_, skin::kButtonSection, skinKey, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
  button->setFocusPolicy(Qt::NoFocus);
  widgets_.push_back(button);
  imageButtons_.emplace_back(button, showsChoice);
  return button;
}

QString CompositePage::Text(const char* key, int languageIndex) {
  return QString::fromStdString(settings::LookupText(key, languageIndex));
}

}  // namespace editors
