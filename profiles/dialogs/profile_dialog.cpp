#include "profiles/dialogs/profile_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/result_codes.h"
#include "profiles/profile_file.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/file_chooser.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace profiles {
namespace {

constexpr const char* kListKey = "PROGRAM_LIST";
constexpr const char* kSuffix = ".fwc";

struct Chrome {
  int id;
  const char* skinKey;
};
constexpr Chrome kChrome[] = {
    {CQuorvane_DlgProfile::kAddButton, "FUNC_ADD"},
    {CQuorvane_DlgProfile::kLoadButton, "FUNC_LOAD"},
    {CQuorvane_DlgProfile::kDeleteButton, "FUNC_DELETE"},
    {CQuorvane_DlgProfile::kOkButton, "CONTROL_OK"},
    {CQuorvane_DlgProfile::kCancelButton, "CONTROL_CANCEL"},
    {CQuorvane_DlgProfile::kApplyButton, "CONTROL2_APPLY"},
};
// normal, over, down; the disabled look is the down picture, the selected
// one the normal picture.
constexpr const char* kPictures[] = {"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg"};

QString Text(const char* key) {
  return QString::fromStdString(settings::Text(key));
}

}  // namespace

CQuorvane_DlgProfile::CQuorvane_DlgProfile(const std::string& programFolder, ProfileHost host,
                                           QWidget* parent)
    : skin::CBaseDialog(kProfileTemplate, parent, programFolder + "/" + skin::kProfileSkin,
                        programFolder + "/Skins"),
      host_(std::move(host)) {
  setModal(true);
  setWindowTitle(QStringLiteral("Quorvane"));
}

skin::CPngButton* CQuorvane_DlgProfile::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void CQuorvane_DlgProfile::OnInitDialog() {
  skin::CBaseDialog::OnInitDialog();
  if (list_ != nullptr) return;  // built once
  const std::string folder = skinFolder() + "/";
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = skin::LoadSkinPicture(folder + kPictures[i]);
  for (const Chrome& chrome : kChrome) {
    auto* button = new skin::CPngButton(this);
    skin::PlaceImageButton(button, skinFile(), skin::kButtonSection, chrome.skinKey, &pictures_[0],
                           &pictures_[1], &pictures_[2], &pictures_[2], &pictures_[0]);
    skin::SetControlId(button, chrome.id);
    button->setObjectName(QString::fromLatin1(chrome.skinKey));
    button->setFocusPolicy(Qt::NoFocus);
    controls_[chrome.id] = button;
    const int id = chrome.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
      // The keyboard is being switched: the dialog waits for it.
      if (applying_) return;
      switch (id) {
        case kAddButton:
          AddProfile();
          return;
        case kLoadButton:
          LoadProfile();
          return;
        case kDeleteButton:
          DeleteSelected();
          return;
        case kOkButton:
          ApplyChanges(true);
          return;
        case kCancelButton:
          Cancel();
          return;
        case kApplyButton:
          ApplyChanges(false);
          return;
        default:
          return;
      }
    });
  }

  list_ = new skin::CReportCtrl(this);
  skin::PlaceControl(list_, skinFile(), skin::kButtonSection, kListKey);
  skin::SetControlId(list_, kProfileList);
  list_->setObjectName(QString::fromLatin1(kListKey));
  list_->InsertColumn(0, QStringLiteral("激活"), Qt::AlignLeft, 60);
  list_->InsertColumn(1, QStringLiteral("名称"), Qt::AlignLeft, 120);
  list_->InsertColumn(2, QStringLiteral("路径"), Qt::AlignLeft, 230);
  list_->SetExtendedStyle(skin::CReportCtrl::kStyleGridLines |
                          skin::CReportCtrl::kStyleFullRowSelect |
                          skin::CReportCtrl::kStyleCheckBoxes);
  list_->SetCheckMode(skin::CReportCtrl::kCheckSingle);
  // Any check set, by the user or by the program, is something to apply.
  list_->SetCheckCallback([this](int, skin::CReportCtrl*) { EnableApply(true); });
}

void CQuorvane_DlgProfile::Open() {
  Initialise();
  ++opening_;
  list_->DeleteAllRows();
  // One working file serves all three profiles.
  for (int slot = 0; slot < 3; ++slot)
    AppendRow(QFile::decodeName(host_.transfer->WorkingFilePath(slot).c_str()));
  const int active = host_.activeSlot ? host_.activeSlot() : -1;
  if (active != -1) list_->SetRowStates(active, skin::CReportCtrl::kStateChecked);
  EnableApply(false);
  open_ = true;
  show();
  raise();
  activateWindow();
}

int CQuorvane_DlgProfile::AppendRow(const QString& path) {
  const QFileInfo file(path);
  QString folder = file.absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  const int row = list_->InsertRow(list_->RowCount(), QString());
  list_->SetItemText(row, 1, file.completeBaseName());
  list_->SetItemText(row, 2, folder);
  return row;
}

QString CQuorvane_DlgProfile::RowPath(int row) const {
  if (list_ == nullptr || row < 0 || row >= list_->RowCount()) return {};
  return list_->ItemText(row, 2) + list_->ItemText(row, 1) + QLatin1String(kSuffix);
}

void CQuorvane_DlgProfile::EnableApply(bool enabled) {
  modified_ = enabled;
  if (skin::CPngButton* apply = Control(kApplyButton)) apply->setEnabled(enabled);
}

QString CQuorvane_DlgProfile::ChooseProfileFile(bool save) {
  host_.transfer->EnsureProfileFolder();
  const QString folder = QFile::decodeName(host_.transfer->profileFolder().c_str());
  skin::FileRequest request;
  request.save = save;
  request.folder = folder;
  if (save) {
    request.initialName = folder + QLatin1Char('/') + Text("PROFILE_NEW");
    request.defaultSuffix = QStringLiteral("fwc");
  }
  request.filter = QStringLiteral("(*.fwc);;(*.*)");
  const QString chosen = skin::ChooseFile(this, request);
  if (chosen.isEmpty()) return {};
  const QFileInfo file(chosen);
  // A row names its file by folder and name, the suffix understood: a file
  // named otherwise would be listed as another one.
  if (!file.fileName().endsWith(QLatin1String(kSuffix))) {
    if (host_.services.tell)
      host_.services.tell(QString::fromStdString(settings::FormatWithString(
          settings::Text("EXTRA_PROFILE_NAME_NOT_FWC"), QFile::encodeName(chosen).toStdString())));
    return {};
  }
  return file.absoluteFilePath();
}

void CQuorvane_DlgProfile::AddProfile() {
  const QString path = ChooseProfileFile(true);
  if (path.isEmpty()) return;
  // The file is replaced whole or not at all; the system's reason for a
  // failure is what the message gives.
  const std::string file = QFile::encodeName(path).toStdString();
  std::string error;
  if (CreateEmptyImage(*host_.store, file, 0, false, &error) != kProfileOk) {
    if (host_.services.tell)
      host_.services.tell(QString::fromStdString(settings::FormatWithString(
          settings::Text("EXTRA_BACKUP_FAILED"), "cannot write " + file + ": " + error)));
    return;
  }
  AppendRow(path);
  EnableApply(true);
}

void CQuorvane_DlgProfile::LoadProfile() {
  const QString path = ChooseProfileFile(false);
  if (path.isEmpty()) return;
  AppendRow(path);
  EnableApply(true);
}

void CQuorvane_DlgProfile::DeleteSelected() {
  const int row = list_->FindNextRow(-1, skin::CReportCtrl::kStateSelected);
  if (row < 0) return;
  list_->DeleteRow(row, true);
  EnableApply(true);
}

bool CQuorvane_DlgProfile::SaveList() {
  settings::ApplicationSettings appSettings(settings::UserRegistry());
  bool saved = true;
  const int rows = list_->RowCount();
  for (int row = 0; row < rows; ++row) {
    char name[32];
    std::snprintf(name, sizeof name, "PROFILE%02d", row + 1);
    saved = appSettings.WriteProfileText(settings::kProfilesSection, name,
                                         QFile::encodeName(RowPath(row)).toStdString()) &&
            saved;
  }
  // The number last: a reader never counts more paths than were written.
  return appSettings.WriteProfileText(settings::kProfilesSection, "PROFILE00",
                                      std::to_string(rows)) &&
         saved;
}

void CQuorvane_DlgProfile::ApplyChanges(bool thenClose) {
  if (applying_ || list_ == nullptr) return;
  if (!SaveList()) {
    if (host_.services.tell) host_.services.tell(Text("EXTRA_PROFILE_LIST_NOT_SAVED"));
    return;
  }
  const int slot = list_->FindNextRow(-1, skin::CReportCtrl::kStateChecked);
  // The keyboard is read again below, which drops the main window's
  // unapplied changes: they go to the keyboard first when the user says so.
  if (host_.applyPending && host_.applyPending() && host_.services.ask &&
      host_.services.ask(Text("PROFILE_SELECT_PROMPT")) && host_.applyMainWindow)
    host_.applyMainWindow();
  applying_ = true;
  list_->setEnabled(false);
  ProfileTransfer* transfer = host_.transfer;
  auto result = std::make_shared<int>(device::kResultOk);
  const QPointer<CQuorvane_DlgProfile> self(this);
  const int opening = opening_;
  host_.services.run(
      [transfer, slot, result] {
        // Rows past the third are no profile of the keyboard: the core
        // refuses them with its message and sends nothing.
        if (slot >= 0) transfer->SetActiveSlot(slot);
        if (slot >= 0 && slot <= 2) *result = transfer->LastSettingsResult();
        transfer->ReloadFromDevice(false);
        transfer->BuildProfileMenu(false);
      },
      [self, opening, thenClose, result] {
        if (self) self->Applied(opening, thenClose, *result);
      });
}

void CQuorvane_DlgProfile::Applied(int opening, bool thenClose, int result) {
  applying_ = false;
  list_->setEnabled(true);
  // The keyboard was read again: the main window has nothing to apply.
  if (host_.setApplyPending) host_.setApplyPending(false);
  if (host_.applied) host_.applied();
  if (result != device::kResultOk) {
    // Not switched: the dialog stays as it is, to apply again.
    if (host_.services.tell)
      host_.services.tell(
          Text(result == device::kResultKeyboardBusy ? "KEYBOARD_BUSY" : "KEYBOARD_WRITE_FAILED"));
    return;
  }
  // Closed (or closed and opened again) meanwhile: nothing more to show.
  if (opening != opening_ || !open_) return;
  EnableApply(false);
  if (thenClose) hide();
}

void CQuorvane_DlgProfile::ShowSlot(int slot) {
  if (list_ == nullptr || slot < 0 || slot >= list_->RowCount()) return;
  list_->clearSelection();
  list_->SetRowStates(slot, skin::CReportCtrl::kStateChecked | skin::CReportCtrl::kStateSelected |
                                skin::CReportCtrl::kStateFocused);
  EnableApply(false);
}

void CQuorvane_DlgProfile::Cancel() {
  hide();
}

void CQuorvane_DlgProfile::reject() {
  Cancel();
}

void CQuorvane_DlgProfile::hideEvent(QHideEvent* event) {
  // Hidden by the window system (minimised with its window) it stays open.
  if (!event->spontaneous()) open_ = false;
  skin::CBaseDialog::hideEvent(event);
}

void CQuorvane_DlgProfile::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the dialog; F1 opens the help.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1) {
    event->accept();
    if (host_.services.help) host_.services.help();
    return;
  }
  skin::CBaseDialog::keyPressEvent(event);
}

}  // namespace profiles
