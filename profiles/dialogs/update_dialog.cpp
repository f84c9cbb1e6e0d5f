/*
 * Runs the firmware update dialog: builds its skinned buttons and path label once, and carries out
 * the four commands they trigger. ChooseUpdater stores the chosen program in updaterPath_ and
 * shows it. BackUp and StartUpdate pass their device work to host_.services.run and finish in its
 * second callback. busy_ stays set in between, so BackUp, StartUpdate, CancelUpdate and Escape do
 * nothing meanwhile. StartUpdate checks the updater before asking the host to hand the keyboard
 * over, then starts the updater detached, closes the dialog and gives the hand-off's backup path
 * to updateStarted.
 */
#include "profiles/dialogs/update_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>

#include "skin/color_static.h"
#include "skin/control_style.h"
#include "skin/file_chooser.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace profiles {
namespace {

constexpr int kPathLabel = 1179;
constexpr int kUnusedList = 1178;
constexpr int kCancelUpdateButton = 1180;
constexpr int kStartButton = 1147;
constexpr int kChooseButton = 1181;
constexpr int kBackUpButton = 1182;

// Each control id paired with its key in the skin's button section, which places the button and
// names its object.
constexpr std::pair<int, const char*> kButtons[] = {{kCancelUpdateButton, "CONTROL_CUPButton"},
                                                    {kStartButton, "CONTROL_UPButton"},
                                                    {kChooseButton, "CONTROL_OPENButton"},
                                                    {kBackUpButton, "CONTROL_BACKUPButton"}};

}  // namespace

const QString CQuorvane_DlgUpdate::kNoUpdater = QStringLiteral("请选择正确的更新文件! ");
const QString CQuorvane_DlgUpdate::kBootRefused = QStringLiteral("无法进入Boot模式! ");
const QString CQuorvane_DlgUpdate::kCannotStart = QStringLiteral("无法执行更新文件! ");
const QString CQuorvane_DlgUpdate::kBackupDone = QStringLiteral("备份成功!");
const QString CQuorvane_DlgUpdate::kBackupFailed = QStringLiteral("备份失败,请重新备份!");

CQuorvane_DlgUpdate::CQuorvane_DlgUpdate(const std::string& programFolder, UpdateHost host,
                                         QWidget* parent)
    : skin::CBaseDialog(kUpdateTemplate, parent, programFolder + "/" + skin::kUpdateSkin,
                        programFolder + "/Skins"),
      programFolder_(programFolder),
      host_(std::move(host)) {
  setModal(true);
  setWindowTitle(QStringLiteral("Quorvane"));
}

skin::CPngButton* CQuorvane_DlgUpdate::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void CQuorvane_DlgUpdate::OnInitDialog() {
  skin::CBaseDialog::OnInitDialog();
  // The guard is the filled controls_ map: a later OnInitDialog call would otherwise add a second
  // set of buttons, label and list over the first.
  if (!controls_.empty()) return;  // built once
  const std::string folder = skinFolder() + "/";
  normal_ = skin::LoadSkinPicture(folder + "update_normal.jpg");
  over_ = skin::LoadSkinPicture(folder + "update_over.jpg");
  for (const auto& [id, key] : kButtons) {
    auto* button = new skin::CPngButton(this);
    skin::PlaceImageButton(button, skinFile(), skin::kButtonSection, key, &normal_, &over_, &over_,
                           &over_, &over_);
    skin::SetControlId(button, id);
    button->setObjectName(QString::fromLatin1(key));
    controls_[id] = button;
  }
  // All four ids were just inserted by the loop above, so these lookups find real buttons rather
  // than inserting null entries.
  connect(controls_[kChooseButton], &QAbstractButton::clicked, this, [this] { ChooseUpdater(); });
  connect(controls_[kBackUpButton], &QAbstractButton::clicked, this, [this] { BackUp(); });
  connect(controls_[kStartButton], &QAbstractButton::clicked, this, [this] { StartUpdate(); });
  connect(controls_[kCancelUpdateButton], &QAbstractButton::clicked, this,
          [this] { CancelUpdate(); });

  auto* label = new skin::ColorStatic(QString(), this);
  skin::PlaceControl(label, skinFile(), skin::kButtonSection, "CONTROL_UPStatic");
  skin::SetControlId(label, kPathLabel);
  label->setObjectName(QStringLiteral("CONTROL_UPStatic"));
  label->SetTextColour(skin::Colours().text);
  label->SetFontHeight(13);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pathLabel_ = label;
  // Placed and never shown, as the dialog always had it.
  auto* unused = new QComboBox(this);
  skin::PlaceControl(unused, skinFile(), skin::kButtonSection, "CONTROL_UPCombox");
  skin::SetControlId(unused, kUnusedList);
  unused->hide();
  // updaterPath_ is empty at first, so the label starts blank unless a path was chosen before the
  // dialog was built.
  ShowPath();
}

QString CQuorvane_DlgUpdate::PackageFolder() const {
  return QString::fromStdString(programFolder_ + "/Package");
}

void CQuorvane_DlgUpdate::ShowPath() {
  // pathLabel_ stays null until OnInitDialog, so ChooseUpdater can run earlier (as in tests) and
  // still keep the path, which shows once the label exists.
  if (pathLabel_ != nullptr) pathLabel_->setText(updaterPath_);
}

void CQuorvane_DlgUpdate::ChooseUpdater() {
  skin::FileRequest request;
  request.folder = PackageFolder();
  request.filter = QStringLiteral("Updater (*)");
  // Assigned whatever the chooser returns, so an empty result replaces any earlier choice and
  // StartUpdate will then refuse with kNoUpdater.
  updaterPath_ = skin::ChooseFile(this, request);
  ShowPath();
  repaint();
}

void CQuorvane_DlgUpdate::BackUp() {
  if (busy_) return;
  skin::FileRequest request;
  request.save = true;
  request.initialName = QStringLiteral("*.fwc");
  request.filter = QStringLiteral("(*.fwc);;(*.*)");
  request.defaultSuffix = QStringLiteral("fwc");
  const QString path = skin::ChooseFile(this, request);
  if (path.isEmpty()) return;
  busy_ = true;
  // The flag is shared between the work callback, which sets it, and the finishing callback, which
  // reads it; the shared_ptr keeps it alive until both have run.
  auto written = std::make_shared<bool>(false);
  host_.services.run([this, path, written] { *written = host_.backUp(path.toStdString()); },
                     [this, written] {
                       // busy_ is cleared only here, once the work has finished, so clicks that
                       // arrive while the backup runs return at once.
                       busy_ = false;
                       host_.services.tell(*written ? kBackupDone : kBackupFailed);
                     });
}

void CQuorvane_DlgUpdate::StartUpdate() {
  if (busy_) return;
  const QFileInfo updater(updaterPath_);
  // An empty path, a missing path or a folder all count as no updater chosen.
  if (updaterPath_.isEmpty() || !updater.isFile()) {
    host_.services.tell(kNoUpdater);
    return;
  }
  // Checked before the keyboard leaves: an updater that cannot run would
  // leave it in its boot loader.
  if (!updater.isExecutable()) {
    host_.services.tell(kCannotStart);
    return;
  }
  busy_ = true;
  // Shared between the two callbacks in the same way as the flag in BackUp.
  auto handOff = std::make_shared<HandOff>();
  host_.services.run([this, handOff] { *handOff = host_.handOver(); },
                     [this, handOff] {
                       busy_ = false;
                       // Only kLeft goes on to start the updater. The other outcomes show their
                       // message and keep updaterPath_, so the user can try again without choosing
                       // the file anew.
                       switch (handOff->outcome) {
                         case HandOff::Outcome::kBackupFailed:
                           host_.services.tell(kBackupFailed);
                           return;
                         case HandOff::Outcome::kBootRefused:
                           host_.services.tell(kBootRefused);
                           return;
                         case HandOff::Outcome::kLeft:
                           break;
                       }
                       // Copied before clearing, so the label empties whether or not the start
                       // below succeeds.
                       const QString program = updaterPath_;
                       updaterPath_.clear();
                       ShowPath();
                       // In the package folder, where updaters expect their files;
                       // without one, in the updater's own folder.
                       const QString folder = QFileInfo(PackageFolder()).isDir()
                                                  ? PackageFolder()
                                                  : QFileInfo(program).absolutePath();
                       // Started with no arguments and detached, so the updater keeps running
                       // after the dialog closes. On failure kCannotStart is shown, the dialog
                       // stays open and updateStarted is not called.
                       if (!QProcess::startDetached(program, {}, folder)) {
                         host_.services.tell(kCannotStart);
                         return;
                       }
                       // The dialog closes before the host hears of the start.
                       OnCancel();
                       if (host_.updateStarted) host_.updateStarted(handOff->backupPath);
                     });
}

void CQuorvane_DlgUpdate::CancelUpdate() {
  if (busy_) return;
  updaterPath_.clear();
  ShowPath();
  OnCancel();
}

void CQuorvane_DlgUpdate::keyPressEvent(QKeyEvent* event) {
  // Enter does not start anything and Escape does not close the dialog
  // while it works.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      (event->key() == Qt::Key_Escape && busy_)) {
    // An Escape while idle goes on to the base dialog's key handling.
    event->accept();
    return;
  }
  skin::CBaseDialog::keyPressEvent(event);
}

}  // namespace profiles
