/*
 * A skinned list page whose rows come from an Entries function called for each language. The row
 * index chosen is the value the dialog reads back.
 */
#include "editors/choice_page.h"

#include "model/key_assignment.h"
#include "model/key_name.h"
#include "model/key_table.h"
#include "settings/language_table.h"
#include "skin/base_dialog.h"

namespace editors {

ChoicePage::ChoicePage(skin::CBaseDialog* dialog, std::string skinFile, const char* captionKey,
                       const char* captionText, const char* listKey, Entries entries)
    : CompositePage(dialog, std::move(skinFile)),
      captionText_(captionText),
      entries_(std::move(entries)) {
  caption_ = AddLabel(captionKey);
  list_ = Add(listKey, new QListWidget(dialog_));
  // A click always counts as a change.
  connect(list_, &QListWidget::itemClicked, this, [this] { emit changed(); });
  // Row changes count only while the list has focus, so Select and SetTexts setting rows from code
  // emit nothing.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (list_->hasFocus()) emit changed();
  });
}

void ChoicePage::SetTexts(int languageIndex) {
  caption_->setText(Text(captionText_, languageIndex));
  // Clearing the list drops its selection, so the row is saved and restored across the refill.
  const int row = list_->currentRow();
  list_->clear();
  for (const QString& entry : entries_(languageIndex)) list_->addItem(entry);
  list_->setCurrentRow(row);
}

void ChoicePage::Select(int entry) {
  // An out-of-range entry clears the selection: Select(30) on an 18-row list gives -1.
  list_->setCurrentRow(entry >= 0 && entry < list_->count() ? entry : -1);
}

// The language is ignored, because the media rows show the key names.
std::vector<QString> MediaEntries(int) {
  std::vector<QString> entries;
  for (const model::MediaRow& row : model::MediaTable())
    entries.push_back(QString::fromStdString(model::KeyName(row.code)));
  return entries;
}

std::vector<QString> FunctionEntries(int languageIndex) {
  std::vector<QString> entries;
  // Keys count from 1, so list row 0 shows "FUNC_KEY_DESC1".
  for (int n = 1; n <= model::kKeyboardFunctionCount; ++n) {
    const std::string key = "FUNC_KEY_DESC" + std::to_string(n);
    entries.push_back(QString::fromStdString(settings::LookupText(key, languageIndex)));
  }
  return entries;
}

}  // namespace editors
