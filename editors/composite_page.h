// What the pages of the key assignment dialog share: the controls a page
// shows and hides as one, the image buttons that take the page's picture
// set, and the helpers that place controls from the dialog's skin file.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "skin/color_static.h"
#include "skin/png_button.h"

namespace skin {
class CBaseDialog;
}

namespace editors {

// A page's picture set: normal, over, down, disabled.
using PagePictures = std::array<const QPixmap*, 4>;

class CompositePage : public QObject {
  Q_OBJECT

 public:
  CompositePage(skin::CBaseDialog* dialog, std::string skinFile);
  ~CompositePage() override = default;

  void SetShown(bool shown);
  virtual void SetTexts(int languageIndex) = 0;
  // The page's own image buttons take the page's pictures; `chosen` ones
  // show the down picture while selected.
  void SetPictures(const PagePictures& pictures);

 protected:
  skin::ColorStatic* AddLabel(const char* skinKey);
  skin::CPngButton* AddImageButton(const char* skinKey, bool showsChoice = false);
  template <typename Control>
  Control* Add(const char* skinKey, Control* control) {
    Place(control, skinKey);
    widgets_.push_back(control);
    return control;
  }
  void Place(QWidget* control, const char* skinKey) const;
  static QString Text(const char* key, int languageIndex);

  skin::CBaseDialog* dialog_;
  std::string skinFile_;
  std::vector<QWidget*> widgets_;
  std::vector<std::pair<skin::CPngButton*, bool>> imageButtons_;
};

}  // namespace editors
