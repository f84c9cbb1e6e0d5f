// The macro page of the key assignment dialog: the macro list (copies of
// the store's macros, edited until Apply), add / rename / delete, the
// repeat count, the action list with its editing, and recording from the
// keyboard through the macro recorder.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <memory>
#include <vector>

#include "editors/composite_page.h"
#include "editors/macro_recorder.h"
#include "model/macro_record.h"
#include "skin/report_ctrl.h"

namespace editors {

class MacroPage : public CompositePage {
  Q_OBJECT

 public:
  struct Host {
    // Whether a key of the store plays the macro.
    std::function<bool(const model::MacroRecord&)> isReferenced;
    // A question with Yes and No, No the default; true for Yes.
    std::function<bool(const QString&)> askYesNo;
    // A message with OK.
    std::function<void(const QString&)> tell;
    // The millisecond tick of the recording.
    MacroRecorder::Tick tick;
    // The record-delay option, read and stored.
    std::function<bool()> readRecordDelay;
    std::function<void(bool)> storeRecordDelay;
    // The bytes the keyboard holds for macros; 0 when not known.
    std::function<uint32_t()> macroCapacity;
  };

  MacroPage(skin::CBaseDialog* dialog, std::string skinFile, Host host);

  void SetTexts(int languageIndex) override;
  // Copies of `macros` (new flags cleared); the one with id `macroId` is
  // selected, the first when none has it.
  void Load(const model::MacroList& macros, uint32_t macroId);
  // Saves the shown macro's actions and repeat count into its copy.
  void SaveCurrent();
  const model::MacroList& macros() const { return macros_; }
  // The selected macro, or none when the list is empty.
  const model::MacroRecord* selected() const;
  uint8_t repeatCount() const;
  bool listChanged() const { return listChanged_; }

  bool recording() const { return recorder_.recording(); }
  void SetTick(MacroRecorder::Tick tick) { recorder_.SetTick(std::move(tick)); }
  void StopRecording();
  // A key event of the dialog while the page is shown: true when swallowed.
  bool OnKey(model::KeyCode key, bool release, bool autoRepeat);

  // Operations of the page's buttons, also for tests.
  void AddMacro();
  void DeleteSelectedMacro();
  void Rename(const QString& typed);
  void SelectMacro(int index);
  void SetRepeatText(const QString& typed);
  void ToggleRecording();
  // The record-delay check box: measured pauses (on) or 50 ms; stored.
  void SetRecordDelay(bool on);
  // The action list: the selected row (-1 none), and its operations.
  int selectedAction() const;
  void SelectAction(int row);
  void DeleteAction();
  void MoveAction(int to);  // 0 top, -1 up, +1 down, INT_MAX bottom
  void ClearActions();
  // Editing a cell: column 0 the key (list position 0..105), 1 press or
  // release, 2 the pause as typed.
  void EditAction(int row, int column, const QString& value);
  // Opens the editor of a cell, as a double click on it does: a list of the
  // keys, of press and release, or the pause's edit box (which stops a
  // recording). Any other column says it cannot be edited.
  void BeginEdit(int row, int column);
  // The open cell editor, or none.
  QWidget* cellEditor() const { return cellEditor_; }

  // The macro memory gauge: the whole list's size on the keyboard.
  struct Memory {
    std::size_t withNames = 0;
    std::size_t withoutNames = 0;
    uint32_t capacity = 0;
  };
  Memory memory() const;
  const std::vector<model::MacroAction>& actions() const { return actions_; }

 signals:
  void changed();

 private:
  void Changed();
  // The selected macro's actions and repeat count, and the lists.
  void ShowCurrentMacro();
  void ShowMacros();
  void ShowActions();
  void SetRecordingControls();
  void Insert(const RecordedEvent& event);
  QString ActionKeyText(const model::MacroAction& action) const;
  void CloseEditor();
  void ShowMemory();

  Host host_;
  int languageIndex_ = 0;
  model::MacroList macros_;
  int current_ = -1;
  int nameCounter_ = 0;
  bool listChanged_ = false;
  std::vector<model::MacroAction> actions_;
  int selectedAction_ = -1;
  MacroRecorder recorder_;
  bool recordDelay_ = false;
  bool showing_ = false;

  skin::ColorStatic* nameLabel_;
  QComboBox* macroList_;
  skin::CPngButton* add_;
  skin::CPngButton* delete_;
  skin::CReportCtrl* actionList_;
  skin::CPngButton* record_;
  skin::CPngButton* deleteAction_;
  skin::CPngButton* clear_;
  std::array<skin::CPngButton*, 4> moves_{};
  skin::CPngButton* delayBox_;
  skin::ColorStatic* delayLabel_;
  skin::ColorStatic* repeatLabel_;
  QLineEdit* repeat_;
  QProgressBar* memoryBar_;
  skin::ColorStatic* memoryText_;
  QPointer<QWidget> cellEditor_;
};

}  // namespace editors
