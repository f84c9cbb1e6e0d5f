// The two list pages of the key assignment dialog: the multimedia page (the
// 18 media functions by their key names) and the keyboard function page
// (the 11 texts "FUNC_KEY_DESC1".."FUNC_KEY_DESC11"). Entry n of the list
// is the assignment's value n.
#pragma once

#include <QListWidget>
#include <functional>

#include "editors/composite_page.h"

namespace editors {

class ChoicePage : public CompositePage {
  Q_OBJECT

 public:
  // The entries' texts in a language.
  using Entries = std::function<std::vector<QString>(int languageIndex)>;

  ChoicePage(skin::CBaseDialog* dialog, std::string skinFile, const char* captionKey,
             const char* captionText, const char* listKey, Entries entries);

  void SetTexts(int languageIndex) override;
  void Select(int entry);
  int selected() const { return list_->currentRow(); }

 signals:
  void changed();

 private:
  skin::ColorStatic* caption_;
  const char* captionText_;
  QListWidget* list_;
  Entries entries_;
};

// The two pages' entries.
std::vector<QString> MediaEntries(int languageIndex);
std::vector<QString> FunctionEntries(int languageIndex);

}  // namespace editors
