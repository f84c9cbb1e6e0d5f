// The About box: modeless, owned by nobody, created when first asked for and
// shown again after that. Its texts are language texts, set on MsgLanguage
// ("LANG_ABOUT_TITLE", "GUANYU_JIESHAO", "GUANYU_BANQUAN", "LANG_ABOUT_OK"),
// and its hyperlink opens the skin's link address.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "skin/hyper_link.h"

namespace app {

class CAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutBox(const QString& link, const QString& version);
  void SetTexts(int languageIndex);

 private:
  QLabel* introduction_;
  QLabel* copyright_;
  skin::CHyperLink* link_;
  QPushButton* ok_;
};

}  // namespace app
