/*
 * Edits a copy of the macro list. current_ indexes the macro that is shown, and actions_ is a
 * working copy of its actions that SaveCurrent writes back; here that happens before another macro
 * is selected or a new one is added. The recorder, started by the record button, turns captured
 * keys into events that Insert places after the selected action. Edits to the list set
 * listChanged_ and call Changed, which recomputes the memory bar from the list plus the unsaved
 * actions and then emits changed. Host callbacks that the page calls itself are each checked
 * before they are called.
 */
#include "editors/macro_page.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "model/key_assignment.h"
#include "model/key_name.h"
#include "model/key_table.h"
#include "model/macro_area.h"
#include "platform/utf16.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/base_dialog.h"
#include "skin/control_style.h"

namespace editors {
namespace {

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies the QString's UTF-16 units as they are, with the size counted in units rather than
// characters.
std::u16string ToUtf16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

// A typed number as the dialog reads it: leading digits with a sign; none
// reads 0, and too many digits read as the largest value.
int64_t ReadNumber(const QString& typed) {
  // Reading stops at the first non-digit: " -12ms" gives -12, and "ms" gives 0.
  const QString text = typed.trimmed();
  int64_t value = 0;
  int at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  for (; at < text.size() && text[at].isDigit(); ++at) {
    value = value * 10 + text[at].digitValue();
    // The check runs after each digit, so value stays below INT32_MAX * 10 and never overflows
    // int64. For example, "99999999999" returns INT64_MAX / 2.
    if (value > INT32_MAX) return negative ? INT64_MIN / 2 : INT64_MAX / 2;
  }
  return negative ? -value : value;
}

}  // namespace

// host_.tick is read while recorder_ is built, so host_ must be declared before recorder_ to be
// initialised first. Recorded events come back through Insert.
MacroPage::MacroPage(skin::CBaseDialog* dialog, std::string skinFile, Host host)
    : CompositePage(dialog, std::move(skinFile)),
      host_(std::move(host)),
      recorder_(host_.tick, [this](const RecordedEvent& event) { Insert(event); }) {
  nameLabel_ = AddLabel("MARCO_NAME_SETTING");
  macroList_ = Add("FUNC_MACRO_LIST", new QComboBox(dialog_));
  macroList_->setEditable(true);
  macroList_->setInsertPolicy(QComboBox::NoInsert);
  add_ = AddImageButton("FUNC_MACRO_ADD");
  delete_ = AddImageButton("FUNC_MACRO_DELETE");
  actionList_ = Add("FUNC_MACRO_LIST2", new skin::CReportCtrl(dialog_));
  actionList_->SetExtendedStyle(skin::CReportCtrl::kStyleGridLines |
                                skin::CReportCtrl::kStyleFullRowSelect);
  for (int column = 0; column < 3; ++column)
    actionList_->InsertColumn(column, QString(), Qt::AlignLeft, column == 0 ? 170 : 100);
  record_ = AddImageButton("FUNC_MACRO_RECORD");
  deleteAction_ = AddImageButton("FUNC_MACRO_DELETE2");
  clear_ = AddImageButton("FUNC_MACRO_CLEAR");
  const char* moveKeys[] = {"FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN",
                            "FUNC_MACRO_DOWN_BOTTOM"};
  // MoveAction reads 0 as top and INT_MAX as bottom, and -1 and 1 as one step up or down.
  const int moveTargets[] = {0, -1, 1, INT_MAX};
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    moves_[i] = AddImageButton(moveKeys[i]);
    const int target = moveTargets[i];
    connect(moves_[i], &QAbstractButton::clicked, this, [this, target] { MoveAction(target); });
  }
  // Its selected state mirrors recordDelay_.
  delayBox_ = AddImageButton("FUNC_MACRO_RECORD_DELAY", true);
  delayLabel_ = AddLabel("FUNC_MACRO_RECORD_DELAY2");
  repeatLabel_ = AddLabel("FUNC_MACRO_CYCLES_PROMPT");
  repeat_ = Add("FUNC_MACRO_CYCLES", new QLineEdit(QStringLiteral("1"), dialog_));
  memoryBar_ = Add("FUNC_MACRO_MEMORY", new QProgressBar(dialog_));
  memoryBar_->setTextVisible(true);
  memoryBar_->setAlignment(Qt::AlignCenter);
  memoryText_ = AddLabel("FUNC_MACRO_MEMORY_TEXT");
  memoryText_->SetFontHeight(12);
  for (skin::CPngButton* button :
       {record_, deleteAction_, clear_, moves_[0], moves_[1], moves_[2], moves_[3]})
    button->SetCaptionStyle(skin::ButtonCaption());

  connect(add_, &QAbstractButton::clicked, this, [this] { AddMacro(); });
  connect(delete_, &QAbstractButton::clicked, this, [this] { DeleteSelectedMacro(); });
  connect(macroList_, &QComboBox::activated, this, [this](int index) { SelectMacro(index); });
  connect(macroList_->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { Rename(text); });
  connect(repeat_, &QLineEdit::textEdited, this,
          [this](const QString& text) { SetRepeatText(text); });
  connect(record_, &QAbstractButton::clicked, this, [this] { ToggleRecording(); });
  connect(deleteAction_, &QAbstractButton::clicked, this, [this] { DeleteAction(); });
  connect(clear_, &QAbstractButton::clicked, this, [this] { ClearActions(); });
  connect(delayBox_, &QAbstractButton::clicked, this, [this] { SetRecordDelay(!recordDelay_); });
  connect(actionList_, &QTreeWidget::currentItemChanged, this, [this] {
    // A null current item gives -1, which means no action is selected.
    selectedAction_ = actionList_->indexOfTopLevelItem(actionList_->currentItem());
  });
  connect(actionList_, &skin::CReportCtrl::CellDoubleClicked, this,
          [this](int row, int column) { BeginEdit(row, column); });
}

void MacroPage::SetTexts(int languageIndex) {
  // The index is kept for the messages and texts that later calls set outside SetTexts.
  languageIndex_ = languageIndex;
  nameLabel_->setText(Text("MACRO_NAME_SETTING", languageIndex));
  const char* headings[] = {"MACRO_KEYS_TISHI", "MACRO_ACTION_TISHI", "MACRO_DELAY_MS"};
  for (int column = 0; column < 3; ++column)
    actionList_->headerItem()->setText(column, Text(headings[column], languageIndex));
  SetRecordingControls();
  deleteAction_->setText(Text("A_DELETE", languageIndex));
  clear_->setText(Text("A_CLEAR", languageIndex));
  const char* moveTexts[] = {"A_TOP", "A_UP", "A_DOWN", "A_BOTTOM"};
  for (std::size_t i = 0; i < moves_.size(); ++i)
    moves_[i]->setText(Text(moveTexts[i], languageIndex));
  delayLabel_->setText(Text("RECORD_DELAY", languageIndex));
  repeatLabel_->setText(Text("MACRO_CYCLES", languageIndex));
  ShowActions();
  // The memory text comes from a language string, so the bar is redone as well.
  ShowMemory();
}

void MacroPage::Load(const model::MacroList& macros, uint32_t macroId) {
  // Recording is stopped first, so no event from a running recording lands in the replaced
  // actions.
  StopRecording();
  macros_ = macros;
  // Loaded macros get new flag 0. DeleteSelectedMacro treats such a macro as one that may be in
  // use and may ask before deleting it.
  for (model::MacroRecord& macro : macros_) macro.SetNewFlag(0);
  listChanged_ = false;
  nameCounter_ = 0;
  current_ = -1;
  // Picks the macro with macroId, otherwise the first one, otherwise -1 for an empty list. If ids
  // repeat, the last match wins.
  for (std::size_t i = 0; i < macros_.size(); ++i)
    if (macros_[i].Id() == macroId) current_ = static_cast<int>(i);
  if (current_ < 0 && !macros_.empty()) current_ = 0;
  // Without readRecordDelay the delay option starts off. The value is then passed back through
  // storeRecordDelay.
  recordDelay_ = host_.readRecordDelay && host_.readRecordDelay();
  delayBox_->SetSelected(recordDelay_, true);
  if (host_.storeRecordDelay) host_.storeRecordDelay(recordDelay_);
  ShowCurrentMacro();
  ShowMemory();
}

void MacroPage::ShowCurrentMacro() {
  const model::MacroRecord* macro = selected();
  // Reloads the working actions from the stored macro, so any unsaved ones are dropped. With no
  // macro the list is empty and the repeat box shows 1.
  actions_ = macro != nullptr ? macro->Actions() : std::vector<model::MacroAction>{};
  selectedAction_ = -1;
  repeat_->setText(QString::number(macro != nullptr ? macro->RepeatCount() : 1));
  ShowMacros();
  ShowActions();
}

void MacroPage::SaveCurrent() {
  if (current_ < 0) return;
  model::MacroRecord& macro = macros_[static_cast<std::size_t>(current_)];
  macro.SetActions(actions_);
  // The repeat count comes from the edit box, clamped by the model.
  macro.SetRepeatCount(model::ClampRepeatCount(ReadNumber(repeat_->text())));
}

const model::MacroRecord* MacroPage::selected() const {
  return current_ >= 0 ? &macros_[static_cast<std::size_t>(current_)] : nullptr;
}

uint8_t MacroPage::repeatCount() const {
  // The count is read from the box, not from the stored macro.
  return model::ClampRepeatCount(ReadNumber(repeat_->text()));
}

void MacroPage::Changed() {
  ShowMemory();
  emit changed();
}

void MacroPage::AddMacro() {
  // At kMaxMacros the host is told the limit and nothing is added.
  if (static_cast<int>(macros_.size()) >= model::kMaxMacros) {
    if (host_.tell)
      host_.tell(QString::fromStdString(settings::FormatWithInteger(
          settings::LookupText("MACRO_ERR_MAX", languageIndex_), model::kMaxMacros)));
    return;
  }
  // The next generated name no macro starts with.
  const QString prefix = Text("MACRO_NEW_PREFIX", languageIndex_);
  QString name;
  // nameCounter_ keeps rising across adds and is reset only by Load or by emptying the list.
  // Matching is a case-insensitive prefix test: with prefix P and macros "p1" and "P20", both "P1"
  // and "P2" are taken, so the new name is "P3".
  for (;;) {
    name = prefix + QString::number(++nameCounter_);
    const bool taken =
        std::any_of(macros_.begin(), macros_.end(), [&](const model::MacroRecord& m) {
          return FromUtf16(m.Name()).startsWith(name, Qt::CaseInsensitive);
        });
    if (!taken) break;
  }
  std::optional<model::MacroRecord> macro = model::NewMacro(macros_, ToUtf16(name));
  // If the model refuses the new macro, nothing has changed yet, because SaveCurrent and the push
  // come after this check.
  if (!macro) return;
  // The macro being left keeps its working actions before the new one becomes current.
  SaveCurrent();
  macros_.push_back(*macro);
  listChanged_ = true;
  current_ = static_cast<int>(macros_.size()) - 1;
  actions_.clear();
  selectedAction_ = -1;
  repeat_->setText(QStringLiteral("1"));
  ShowMacros();
  ShowActions();
  Changed();
}

void MacroPage::DeleteSelectedMacro() {
  // Deleting is not allowed while recording, because the recorder writes into the current macro's
  // actions.
  if (current_ < 0 || recording()) return;
  const model::MacroRecord& macro = macros_[static_cast<std::size_t>(current_)];
  // A macro added since the dialog opened plays on no key yet.
  if (macro.NewFlag() == 0 && host_.isReferenced && host_.isReferenced(macro) && host_.askYesNo &&
      !host_.askYesNo(Text("MACRO_DELETE_CONFIRM_OF_KEYS", languageIndex_)))
    return;
  // The working actions belonged to the erased macro and are not saved. ShowCurrentMacro then
  // loads the new current macro from its stored copy.
  macros_.erase(macros_.begin() + current_);
  listChanged_ = true;
  // Selection moves to the macro before. Deleting index 0 of three selects the former index 1,
  // which is now index 0.
  current_ = macros_.empty() ? -1 : std::max(current_ - 1, 0);
  if (macros_.empty()) nameCounter_ = 0;
  ShowCurrentMacro();
  Changed();
}

void MacroPage::Rename(const QString& typed) {
  // Longer text is cut to kMacroNameMaxLength UTF-16 units.
  const QString name = typed.left(static_cast<int>(model::kMacroNameMaxLength));
  if (current_ < 0) {
    // Typing into an empty list makes a macro of that name.
    std::optional<model::MacroRecord> macro = model::NewMacro(macros_, ToUtf16(name));
    if (!macro) return;
    // The new macro goes in front and becomes current, with no actions.
    macros_.insert(macros_.begin(), *macro);
    current_ = 0;
    actions_.clear();
    ShowMacros();
  } else {
    macros_[static_cast<std::size_t>(current_)].SetName(ToUtf16(name));
    // Only that item's text changes, so the list is not rebuilt while the user types.
    macroList_->setItemText(current_, name);
  }
  listChanged_ = true;
  Changed();
}

void MacroPage::SelectMacro(int index) {
  // Re-selecting the shown macro is ignored, so its working actions are not reloaded.
  if (index < 0 || index >= static_cast<int>(macros_.size()) || index == current_) return;
  // The macro being left is saved before the chosen one is loaded.
  SaveCurrent();
  current_ = index;
  const model::MacroRecord& macro = macros_[static_cast<std::size_t>(current_)];
  actions_ = macro.Actions();
  selectedAction_ = -1;
  repeat_->setText(QString::number(macro.RepeatCount()));
  ShowActions();
  Changed();
}

void MacroPage::SetRepeatText(const QString& typed) {
  const uint8_t count = model::ClampRepeatCount(ReadNumber(typed));
  // The box is rewritten only when its text differs from the clamped number; for example, "007" is
  // replaced by the clamped value's own digits.
  if (repeat_->text() != QString::number(count)) repeat_->setText(QString::number(count));
  if (current_ >= 0) {
    // Unlike the actions, the repeat count goes straight into the stored macro.
    macros_[static_cast<std::size_t>(current_)].SetRepeatCount(count);
    listChanged_ = true;
  }
  Changed();
}

void MacroPage::ToggleRecording() {
  if (recording()) {
    StopRecording();
    return;
  }
  // Recording needs a shown macro to put its actions in.
  if (current_ < 0) return;
  recorder_.Start(recordDelay_);
  SetRecordingControls();
}

void MacroPage::SetRecordDelay(bool on) {
  recordDelay_ = on;
  delayBox_->SetSelected(on, true);
  if (host_.storeRecordDelay) host_.storeRecordDelay(on);
}

void MacroPage::StopRecording() {
  if (!recording()) return;
  recorder_.Stop();
  SetRecordingControls();
}

bool MacroPage::OnKey(model::KeyCode key, bool release, bool autoRepeat) {
  return recorder_.OnKey(key, release, autoRepeat);
}

void MacroPage::Insert(const RecordedEvent& event) {
  // A full list drops what comes; the key is still kept from the desktop.
  if (static_cast<int>(actions_.size()) >= kMaxRecordedActions) return;
  // New actions go after the selected one, or at the end when none is selected.
  const int at = selectedAction_ >= 0 ? selectedAction_ + 1 : static_cast<int>(actions_.size());
  model::MacroAction action{0, event.key, static_cast<uint16_t>(event.release ? 1 : 0)};
  if (at > 0) {
    // The measured pause follows the action before; the new action takes
    // over the pause that one had.
    model::MacroAction& before = actions_[static_cast<std::size_t>(at - 1)];
    // Suppose the action before had delay 50 and the measured pause is 30: that action now shows
    // 30, and the new action takes 50.
    action.delay = before.delay;
    before.delay = event.pause;
    actionList_->SetItemText(at - 1, 2, QString::number(before.delay));
  }
  actions_.insert(actions_.begin() + at, action);
  // Any open cell editor is closed first, because its handler captured a row number that the
  // insert would shift.
  CloseEditor();
  const int row = actionList_->InsertRow(at, ActionKeyText(action));
  actionList_->SetItemText(row, 1, action.release ? QStringLiteral("  ↑") : QStringLiteral("↓"));
  actionList_->SetItemText(row, 2, QString::number(action.delay));
  // Selecting the new row makes the next recorded event go after it, which keeps the recorded
  // order.
  SelectAction(row);
  listChanged_ = true;
  Changed();
}

int MacroPage::selectedAction() const {
  return selectedAction_;
}

void MacroPage::SelectAction(int row) {
  selectedAction_ = row >= 0 && row < static_cast<int>(actions_.size()) ? row : -1;
  if (selectedAction_ >= 0) actionList_->setCurrentItem(actionList_->topLevelItem(selectedAction_));
}

void MacroPage::DeleteAction() {
  if (selectedAction_ < 0) return;
  actions_.erase(actions_.begin() + selectedAction_);
  // Selection stays on the same row, or moves up when the last row was deleted: deleting row 2 of
  // 3 selects row 1. Emptying the list gives -1, meaning no selection.
  const int next = std::min(selectedAction_, static_cast<int>(actions_.size()) - 1);
  ShowActions();
  SelectAction(next);
  listChanged_ = true;
  Changed();
}

void MacroPage::MoveAction(int to) {
  if (selectedAction_ < 0) return;
  const int last = static_cast<int>(actions_.size()) - 1;
  // With 5 actions and row 3 selected, up gives 2, top gives 0 and bottom gives 4. From row 0, up
  // clamps to 0 and nothing moves.
  int target = to == 0 ? 0 : to == INT_MAX ? last : selectedAction_ + to;
  target = std::clamp(target, 0, last);
  if (target == selectedAction_) return;
  // Each action keeps its own pause.
  const model::MacroAction moved = actions_[static_cast<std::size_t>(selectedAction_)];
  actions_.erase(actions_.begin() + selectedAction_);
  actions_.insert(actions_.begin() + target, moved);
  ShowActions();
  SelectAction(target);
  listChanged_ = true;
  Changed();
}

void MacroPage::ClearActions() {
  if (actions_.empty()) return;
  // Without askYesNo the list is cleared without asking.
  if (host_.askYesNo && !host_.askYesNo(Text("MACRO_ACTION_CLEAR_CONFIRM", languageIndex_))) return;
  actions_.clear();
  ShowActions();
  listChanged_ = true;
  Changed();
}

void MacroPage::EditAction(int row, int column, const QString& value) {
  if (row < 0 || row >= static_cast<int>(actions_.size())) return;
  model::MacroAction& action = actions_[static_cast<std::size_t>(row)];
  switch (column) {
    case 0: {
      const int pos = static_cast<int>(ReadNumber(value));
      // The value is a key list position, because BeginEdit's key list sends its index. Anything
      // outside 0..105 is ignored.
      if (pos < 0 || pos > 105) return;
      action.code = model::CodeOfListPos(static_cast<model::KeyListPos>(pos));
      break;
    }
    case 1:
      // The release arrow is shown with two leading spaces, which trimmed() removes before the
      // comparison.
      action.release = value.trimmed() == QStringLiteral("↑") ? 1 : 0;
      break;
    case 2: {
      // Editing a pause stops a recording.
      StopRecording();
      const model::TypedDelay delay = model::RoundTypedDelay(ReadNumber(value));
      // A delay that is too long is reported, but the rounded milliseconds are still stored.
      if (delay.tooLong && host_.tell)
        host_.tell(QString::fromStdString(settings::FormatWithInteger(
            settings::LookupText("MACRO_ACTION_ERR_DELAY_MAX", languageIndex_),
            static_cast<int>(model::kMaxTypedDelay))));
      action.delay = delay.milliseconds;
      break;
    }
    default:
      if (host_.tell) host_.tell(Text("MACRO_ACTION_ERR_MODIFY", languageIndex_));
      return;
  }
  ShowActions();
  SelectAction(row);
  listChanged_ = true;
  Changed();
}

QString MacroPage::ActionKeyText(const model::MacroAction& action) const {
  return QString::fromStdString(model::KeyName(action.code));
}

void MacroPage::ShowMacros() {
  macroList_->clear();
  for (const model::MacroRecord& macro : macros_) macroList_->addItem(FromUtf16(macro.Name()));
  // With current_ at -1 no item is selected, and the edit text is emptied as well.
  macroList_->setCurrentIndex(current_);
  if (current_ < 0) macroList_->setEditText(QString());
}

void MacroPage::ShowActions() {
  CloseEditor();
  actionList_->DeleteAllRows();
  for (const model::MacroAction& action : actions_) {
    const int row = actionList_->InsertRow(actionList_->RowCount(), ActionKeyText(action));
    actionList_->SetItemText(row, 1, action.release ? QStringLiteral("  ↑") : QStringLiteral("↓"));
    actionList_->SetItemText(row, 2, QString::number(action.delay));
  }
}

void MacroPage::SetRecordingControls() {
  const bool on = recording();
  record_->setText(Text(on ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD", languageIndex_));
  // While recording, add, delete and the macro list are disabled, so current_ cannot change under
  // the recorder.
  add_->setEnabled(!on);
  delete_->setEnabled(!on);
  macroList_->setEnabled(!on);
}

void MacroPage::BeginEdit(int row, int column) {
  CloseEditor();
  if (row < 0 || row >= static_cast<int>(actions_.size())) return;
  if (column < 0 || column > 2) {
    if (host_.tell) host_.tell(Text("MACRO_ACTION_ERR_MODIFY", languageIndex_));
    return;
  }
  // Pause edits stop recording before the editor opens, as EditAction also does for column 2.
  if (column == 2) StopRecording();
  const model::MacroAction& action = actions_[static_cast<std::size_t>(row)];
  QWidget* editor = nullptr;
  if (column == 2) {
    auto* edit = new QLineEdit(QString::number(action.delay), actionList_->viewport());
    edit->selectAll();
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, row] {
      // The text is read before CloseEditor disconnects the editor and schedules its deletion.
      const QString typed = edit->text();
      CloseEditor();
      EditAction(row, 2, typed);
    });
    editor = edit;
  } else {
    auto* list = new QComboBox(actionList_->viewport());
    if (column == 0) {
      for (model::KeyListPos pos = 0; pos < model::kListedKeyCount; ++pos)
        list->addItem(QString::fromStdString(model::ListPosName(pos)));
      const model::KeyListPos pos = model::ListPosOfCode(action.code);
      // A code with no list position leaves the combo box with nothing selected.
      list->setCurrentIndex(pos < model::kListedKeyCount ? pos : -1);
    } else {
      list->addItems({QStringLiteral("↓"), QStringLiteral("  ↑")});
      list->setCurrentIndex(action.release ? 1 : 0);
    }
    connect(list, &QComboBox::activated, this, [this, list, row, column](int index) {
      // Column 0 passes the row index as a number, which EditAction reads as the key list
      // position. Column 1 passes the arrow text.
      const QString value = column == 0 ? QString::number(index) : list->itemText(index);
      CloseEditor();
      EditAction(row, column, value);
    });
    editor = list;
  }
  editor->setObjectName(QStringLiteral("FUNC_MACRO_LIST2.editor"));
  QTreeWidgetItem* item = actionList_->topLevelItem(row);
  QRect cell = actionList_->visualItemRect(item);
  // The editor covers just the cell in that column, 2 pixels taller above and below.
  cell.setLeft(actionList_->header()->sectionViewportPosition(column));
  cell.setWidth(actionList_->header()->sectionSize(column));
  editor->setGeometry(cell.adjusted(0, -2, 0, 2));
  editor->show();
  editor->setFocus();
  cellEditor_ = editor;
  // Combo boxes open their list at once, so the user picks a value right after the double click.
  if (auto* list = qobject_cast<QComboBox*>(editor)) list->showPopup();
}

void MacroPage::CloseEditor() {
  if (!cellEditor_) return;
  QWidget* editor = cellEditor_;
  // The field is cleared first, so a nested call that comes back into CloseEditor finds no editor.
  cellEditor_ = nullptr;
  // The editor may be the sender of the signal under way.
  editor->disconnect(this);
  // Because the editor is already disconnected, an editingFinished sent as focus leaves the hidden
  // line edit does not edit again.
  editor->hide();
  editor->deleteLater();
}

MacroPage::Memory MacroPage::memory() const {
  const model::MacroAreaSize sizes = model::MacroAreaSizes(macros_);
  Memory memory{sizes.withNames, sizes.withoutNames,
                host_.macroCapacity ? host_.macroCapacity() : 0};
  if (current_ >= 0) {
    // The shown macro's actions are not saved into its copy yet.
    const std::size_t saved =
        static_cast<std::size_t>(macros_[static_cast<std::size_t>(current_)].ActionCount());
    const std::size_t shown = actions_.size();
    // Adds 4 per working action and removes 4 per stored one: 10 stored and 12 shown adds 8.
    memory.withNames = memory.withNames + 4 * shown - 4 * saved;
    memory.withoutNames = memory.withoutNames + 4 * shown - 4 * saved;
  }
  return memory;
}

void MacroPage::ShowMemory() {
  const Memory m = memory();
  const int capacity = static_cast<int>(m.capacity);
  // The range is at least 0..1, because a 0..0 range makes QProgressBar show a busy indicator when
  // no capacity is known.
  memoryBar_->setRange(0, std::max(capacity, 1));
  memoryBar_->setValue(static_cast<int>(std::min<std::size_t>(m.withNames, m.capacity)));
  memoryBar_->setFormat(QString::fromStdString(settings::FormatWithIntegers(
      settings::LookupText("EXTRA_MACRO_MEMORY", languageIndex_),
      {static_cast<int64_t>(m.withNames), capacity, static_cast<int64_t>(m.withoutNames)})));
  const char* state = "";
  QString says;
  // The state is "full" when the macros exceed capacity even without names, and "tight" when only
  // the names push them over. With capacity 0 neither is shown.
  if (m.capacity > 0 && m.withoutNames > m.capacity) {
    state = "full";
    says = Text("EXTRA_MACRO_TOO_LONG", languageIndex_);
  } else if (m.capacity > 0 && m.withNames > m.capacity) {
    state = "tight";
    says = Text("EXTRA_PROFILE_SPACE_TIGHT", languageIndex_);
  }
  memoryText_->setText(says);
  // A changed dynamic property reaches style sheet selectors only after unpolish and polish, so
  // both are done, and only when the state really changes.
  if (memoryBar_->property("state").toString() != QLatin1String(state)) {
    memoryBar_->setProperty("state", QString::fromLatin1(state));
    memoryBar_->style()->unpolish(memoryBar_);
    memoryBar_->style()->polish(memoryBar_);
  }
}

}  // namespace editors
