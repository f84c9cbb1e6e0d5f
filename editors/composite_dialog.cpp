/*
 * Implements the key assignment dialog. It builds its skinned buttons and four pages once, then
 * opens for a main-window key or G button by reading that key's action from the store. page_ holds
 * the function type Apply writes, while shownPage_ holds the page on screen. The two differ when a
 * type has no page of its own, and after Clear. While the key or macro page is shown, an
 * application-wide event filter takes the keys typed into the dialog and passes them to the key
 * page or to the macro recorder. SetModified ties the Apply button to the modified flag.
 */
#include "editors/composite_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <chrono>

#include "editors/hook_key.h"
#include "model/button_table.h"
#include "model/key_assignment.h"
#include "model/key_table.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "skin/control_style.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace editors {
namespace {

constexpr int kClearButton = 1032;
constexpr int kMaskPicture = 1033;
constexpr int kTitlePicture = 1131;
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
constexpr int kApplyButton = 1015;
// The wParam a language message must carry for the dialog to reload its texts.
constexpr uint32_t kCodeLanguage = 0x4C414E47;

// The dialog's own controls: id, skin key, caption and tooltip text keys,
// and the page a page button shows.
struct Chrome {
  int id;
  const char* skinKey;
  const char* caption;
  const char* tooltip;
  int page;
};
// Only the four page tabs have a page of their own; every other entry has -1. The mask is built
// first and then lowered beneath the rest.
constexpr Chrome kChrome[] = {
    {kMaskPicture, "CONTROL_MASK", nullptr, nullptr, -1},
    {1028, "CONTROL_KEY", "SINGLE_KEY", nullptr, CompositeDialog::kPageKey},
    {1029, "CONTROL_MACRO", "MACRO_SETTING", nullptr, CompositeDialog::kPageMacro},
    {1030, "CONTROL_MEDIA", "MULTI_MEDIA", nullptr, CompositeDialog::kPageMedia},
    {1031, "CONTROL_FUNCTION", "FUNCTION_KEY", nullptr, CompositeDialog::kPageFunction},
    {kClearButton, "CONTROL_CLEAR", nullptr, "COMPOSITE_PROMPT_CLEAR", -1},
    {kTitlePicture, "CONTROL_TITLE", nullptr, nullptr, -1},
    {kOkButton, "CONTROL_OK", "MACRO_OK", nullptr, -1},
    {kCancelButton, "CONTROL_CANCEL", "MACRO_CANCLE", nullptr, -1},
    {kApplyButton, "CONTROL2_APPLY", "PROFILE_APPLY", nullptr, -1},
};

// Each page's picture set.
constexpr std::pair<int, std::array<const char*, 4>> kPagePictures[] = {
    {CompositeDialog::kPageKey,
     {"key_normal.jpg", "key_over.jpg", "key_down.jpg", "key_normal.jpg"}},
    {CompositeDialog::kPageMacro,
     {"macro_normal.jpg", "macro_over.jpg", "macro_down.jpg", "macro_disable.jpg"}},
    {CompositeDialog::kPageMedia,
     {"media_normal.jpg", "media_over.jpg", "media_down.jpg", "media_normal.jpg"}},
    {CompositeDialog::kPageFunction,
     {"function_normal.jpg", "function_over.jpg", "function_down.jpg", "function_normal.jpg"}},
};
// When the dialog opens as the macro editor, these pictures replace each page's set on the
// dialog's buttons.
constexpr std::array<const char*, 4> kMacroOnlyPictures = {"macro2_normal.jpg", "macro2_over.jpg",
                                                           "macro2_down.jpg", "macro2_disable.jpg"};

// The page shown for a function type: types without a page of their own
// show the single-key page.
int ShownPageOf(int type) {
  // For example, type 0 (cleared) and any unknown type show the key page, while page_ keeps the
  // type itself.
  switch (type) {
    case CompositeDialog::kPageMacro:
    case CompositeDialog::kPageMedia:
    case CompositeDialog::kPageFunction:
      return type;
    default:
      return CompositeDialog::kPageKey;
  }
}

}  // namespace

CompositeDialog::CompositeDialog(const std::string& programFolder, CompositeHost host,
                                 QWidget* parent)
    : skin::CBaseDialog(kCompositeTemplate, parent, programFolder + "/" + skin::kCompositeSkin,
                        programFolder + "/Skins"),
      programFolder_(programFolder),
      host_(std::move(host)) {
  setModal(true);
  setWindowTitle(QStringLiteral("Quorvane"));
}

CompositeDialog::~CompositeDialog() {
  // Removes the application event filter if it is still installed.
  SetCapture(false);
}

skin::CPngButton* CompositeDialog::Control(int id) const {
  const auto found = controls_.find(id);
  // Null for an unknown id, and for every id before OnInitDialog has built the buttons;
  // SetModified relies on this.
  return found == controls_.end() ? nullptr : found->second;
}

void CompositeDialog::OnInitDialog() {
  skin::CBaseDialog::OnInitDialog();
  // OnInitDialog can run again; the nonempty map shows that the controls already exist.
  if (!controls_.empty()) return;  // built once
  const std::string folder = skinFolder() + "/";
  for (const auto& [page, names] : kPagePictures)
    for (std::size_t i = 0; i < names.size(); ++i)
      pictures_[page][i] = skin::LoadSkinPicture(folder + names[i]);
  for (std::size_t i = 0; i < kMacroOnlyPictures.size(); ++i)
    macroOnlyPictures_[i] = skin::LoadSkinPicture(folder + kMacroOnlyPictures[i]);

  for (const Chrome& chrome : kChrome) {
    auto* button = new skin::CPngButton(this);
    skin::PlaceImageButton(button, skinFile(), skin::kButtonSection, chrome.skinKey, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    skin::SetControlId(button, chrome.id);
    button->setFocusPolicy(Qt::NoFocus);
    if (chrome.caption != nullptr) button->SetCaptionStyle(skin::ButtonCaption(10));
    controls_[chrome.id] = button;
    const int id = chrome.id;
    const int page = chrome.page;
    // Clear first switches to the key page, which sets page_ to the key page only if it really
    // switched. It then acts only when page_ is the key page. It resets the key and marks the slot
    // cleared, so Apply writes the default function.
    connect(button, &QAbstractButton::clicked, this, [this, id, page] {
      if (page >= 0) {
        ShowPage(page, true);
      } else if (id == kClearButton) {
        ShowPage(kPageKey, true);
        if (page_ == kPageKey) {
          keyPage_->Clear();
          page_ = kPageCleared;
          SetModified(true);
        }
      } else if (id == kOkButton) {
        Finish(true);
      } else if (id == kCancelButton) {
        Finish(false);
      } else if (id == kApplyButton) {
        ApplyChanges();
      }
    });
  }
  // The mask is the page's backdrop: everything else lies on it.
  controls_[kMaskPicture]->lower();
  // The mask lets mouse events pass to the controls around it instead of taking them itself.
  controls_[kMaskPicture]->setAttribute(Qt::WA_TransparentForMouseEvents);
  heading_ = new skin::ColorStatic(QString(), this);
  skin::PlaceControl(heading_, skinFile(), skin::kButtonSection, "KEY_SETTING");
  heading_->SetTextColour(skin::Colours().text);
  heading_->SetFontHeight(16);

  keyPage_ = new KeyPage(this, skinFile(), host_.startOnScreenKeyboard);
  mediaPage_ = new ChoicePage(this, skinFile(), "MEDIA_SETTING_TISHI", "MEDIA_EDIT_TISHI",
                              "FUNC_MEDIA_SELECT", MediaEntries);
  functionPage_ = new ChoicePage(this, skinFile(), "FUNCTION_KEY_SETTING_TISHI", "FUNCTION_TISHI",
                                 "FUNC_FUNCTION_SELECT", FunctionEntries);
  MacroPage::Host macroHost;
  macroHost.isReferenced = [this](const model::MacroRecord& macro) {
    // Each store access takes the store's mutex, as OpenForButton and ApplyChanges do.
    std::lock_guard lock(host_.store->mutex());
    return host_.store->MacroIsReferenced(macro);
  };
  macroHost.askYesNo = host_.services.ask;
  macroHost.tell = host_.services.tell;
  // Milliseconds on the steady clock, truncated to 32 bits. The value wraps about every 49.7 days,
  // and unsigned differences stay right across the wrap.
  macroHost.tick = [] {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  };
  macroHost.macroCapacity = host_.macroCapacity;
  macroHost.readRecordDelay = [] {
    // The delay option is kept per language index; 1 means on.
    return settings::ApplicationSettings(settings::UserRegistry())
               .ReadRecordDelayOption(settings::LanguageIndex()) == 1;
  };
  macroHost.storeRecordDelay = [](bool on) {
    settings::ApplicationSettings(settings::UserRegistry())
        .WriteRecordDelayOption(settings::LanguageIndex(), on ? 1 : 0);
  };
  macroPage_ = new MacroPage(this, skinFile(), std::move(macroHost));
  // A change on any page makes that page's type the one Apply writes.
  connect(macroPage_, &MacroPage::changed, this, [this] {
    page_ = kPageMacro;
    SetModified(true);
  });
  connect(keyPage_, &KeyPage::changed, this, [this] {
    page_ = kPageKey;
    SetModified(true);
  });
  connect(mediaPage_, &ChoicePage::changed, this, [this] {
    page_ = kPageMedia;
    SetModified(true);
  });
  connect(functionPage_, &ChoicePage::changed, this, [this] {
    page_ = kPageFunction;
    SetModified(true);
  });
}

bool CompositeDialog::OpenForButton(int buttonId, const QRect& buttonOnScreen) {
  // g is nonzero only for G buttons; any other button must map to a key, or nothing opens.
  const int g = model::GKeyNumberOfControl(buttonId);
  const std::optional<model::KeyButton> key = model::KeyButtonOfControl(buttonId);
  if (g == 0 && !key) return false;
  const int active = host_.activeSlot ? host_.activeSlot() : -1;
  // Without a valid active profile there is no slot to edit, so nothing opens.
  if (!model::ValidArea(active)) return false;
  Initialise();
  buttonId_ = buttonId;
  macroOnly_ = buttonId == kMacroOnlyButton;
  // G keys start at kFirstGKeyEntry, and bank 1 adds a bank's worth of entries. For example, G3 on
  // bank 1 gives kFirstGKeyEntry + 2 + kGKeysPerBank.
  keySlot_ = g != 0 ? model::kFirstGKeyEntry + (g - 1) +
                          (host_.gKeyBank && host_.gKeyBank() != 0 ? model::kGKeysPerBank : 0)
                    : model::SlotOfCode(key->code);
  model::KeyAction action;
  {
    std::lock_guard lock(host_.store->mutex());
    action = host_.store->ActionAt(active, keySlot_);
  }
  // page_ starts as the stored type; the macro editor always works on the macro page.
  page_ = macroOnly_ ? kPageMacro : action.type;
  initialValue_ = action.value;
  {
    std::lock_guard lock(host_.store->mutex());
    // A macro is preselected only when the key is assigned one.
    macroPage_->Load(host_.store->Macros(), action.type == model::kActionMacro ? action.value : 0);
  }
  // The macro editor: only the macro page.
  for (int id : {1028, 1030, 1031, kClearButton}) controls_[id]->setEnabled(!macroOnly_);
  // Every page is reset before only the stored type's page is filled, so no value from an earlier
  // opening remains.
  keyPage_->Clear();
  mediaPage_->Select(-1);
  functionPage_->Select(-1);
  SetTexts(settings::LanguageIndex());
  if (page_ == kPageKey) keyPage_->ShowKey(static_cast<model::KeyCode>(initialValue_));
  if (page_ == kPageMedia) mediaPage_->Select(static_cast<int>(initialValue_));
  if (page_ == kPageFunction) functionPage_->Select(static_cast<int>(initialValue_));
  // The reset keeps ShowPage from returning early when the page matches the last opening. With
  // byUser false, page_ and the modified flag stay untouched.
  shownPage_ = -1;
  ShowPage(ShownPageOf(page_), false);
  // This comes after all the loading, so a change raised while the pages were filled does not
  // leave Apply enabled.
  SetModified(false);
  if (macroOnly_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->geometry().center() - rect().center());
  } else {
    PlaceBeside(buttonOnScreen);
  }
  show();
  raise();
  activateWindow();
  // Capture is set again here because ShowPage ran while the dialog was hidden, and it captures
  // only when visible.
  SetCapture(shownPage_ == kPageKey || shownPage_ == kPageMacro);
  return true;
}

void CompositeDialog::ShowPage(int page, bool byUser) {
  // Showing the page already shown changes nothing, not even page_.
  if (page == shownPage_) return;
  const int shown = page;
  shownPage_ = page;
  // Leaving the macro page stops any recording.
  if (shown != kPageMacro) macroPage_->StopRecording();
  const auto& set = macroOnly_ ? macroOnlyPictures_ : pictures_[shown];
  for (const Chrome& chrome : kChrome) {
    // The tab of the page shown reads as chosen.
    const QPixmap* selected = chrome.page == shown ? &set[2] : &set[0];
    // Buttons that are not tabs have page -1, which never matches, so they show their normal
    // image.
    controls_[chrome.id]->SetStateImages(&set[0], &set[1], &set[2], &set[3], selected, true);
    if (chrome.page >= 0) controls_[chrome.id]->SetSelected(chrome.page == shown, true);
  }
  const auto& pageSet = pictures_[shown];
  // The pages always get the shown page's own set, even in the macro editor.
  const PagePictures pictures = {&pageSet[0], &pageSet[1], &pageSet[2], &pageSet[3]};
  for (CompositePage* each :
       std::initializer_list<CompositePage*>{keyPage_, mediaPage_, functionPage_, macroPage_}) {
    each->SetPictures(pictures);
  }
  keyPage_->SetShown(shown == kPageKey);
  macroPage_->SetShown(shown == kPageMacro);
  mediaPage_->SetShown(shown == kPageMedia);
  functionPage_->SetShown(shown == kPageFunction);
  // Keys are taken on the single-key page, and on the macro page while it
  // records.
  SetCapture(isVisible() && (shown == kPageKey || shown == kPageMacro));
  if (!byUser) return;
  // A page chosen by the user is what Apply writes.
  page_ = shown;
  SetModified(true);
}

void CompositeDialog::SetModified(bool modified) {
  modified_ = modified;
  // Before OnInitDialog there is no Apply button, and only the flag is set.
  if (skin::CPngButton* apply = Control(kApplyButton)) apply->setEnabled(modified);
}

void CompositeDialog::ApplyChanges() {
  // Apply does nothing unless something changed since opening or the last Apply.
  if (!modified_) return;
  const int active = host_.activeSlot ? host_.activeSlot() : -1;
  if (!model::ValidArea(active)) return;
  // The macro being edited is saved and recording is stopped before the list is read, so the
  // installed list holds the last edit.
  macroPage_->SaveCurrent();
  macroPage_->StopRecording();
  const bool macrosChanged = macroPage_->listChanged();
  if (macrosChanged && host_.window != nullptr)
    model::InstallEditedMacroList(*host_.store, macroPage_->macros(), *host_.window);
  model::Assignment assignment;
  switch (page_) {
    case kPageKey:
      assignment.type = model::kActionKey;
      assignment.value = keyPage_->Chosen();
      break;
    case kPageMedia:
    case kPageFunction: {
      // For example, media row 5 gives type 7 with value 5.
      const int entry = (page_ == kPageMedia ? mediaPage_ : functionPage_)->selected();
      // Nothing chosen on the page: the key keeps its default function.
      assignment.type = entry >= 0 ? static_cast<uint16_t>(page_) : model::kActionDefault;
      assignment.value = entry >= 0 ? static_cast<uint32_t>(entry) : 0;
      break;
    }
    case kPageCleared:
      assignment.type = model::kActionDefault;
      break;
    case kPageMacro:
      // With no macro selected, the assignment stays as it was constructed.
      if (const model::MacroRecord* macro = macroPage_->selected()) {
        assignment.type = model::kActionMacro;
        assignment.value = macro->Id();
        assignment.repeat = macroPage_->repeatCount();
      }
      break;
    default:
      // A type without a page of its own, left as it was: written back
      // with value 0.
      assignment.type = static_cast<uint16_t>(page_);
      break;
  }
  model::WriteAssignment(*host_.store, active, keySlot_, assignment);
  // The list the store now holds is the one edited from here on.
  if (macrosChanged) {
    std::lock_guard lock(host_.store->mutex());
    // The page reloads from the store, keeping the macro just assigned selected.
    macroPage_->Load(host_.store->Macros(),
                     assignment.type == model::kActionMacro ? assignment.value : 0);
  }
  SetModified(false);
  // The main window learns whether the macro list changed as well as the assignment.
  if (host_.applied) host_.applied(macrosChanged);
}

void CompositeDialog::Finish(bool apply) {
  // OK applies first; Cancel only hides, leaving the store as the last Apply left it.
  if (apply) ApplyChanges();
  macroPage_->StopRecording();
  SetCapture(false);
  hide();
}

void CompositeDialog::reject() {
  // Closing the dialog or pressing Escape ends like Cancel and applies nothing.
  Finish(false);
}

void CompositeDialog::hideEvent(QHideEvent* event) {
  // The capture never outlives the dialog's showing.
  SetCapture(false);
  skin::CBaseDialog::hideEvent(event);
}

void CompositeDialog::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  skin::CBaseDialog::keyPressEvent(event);
}

void CompositeDialog::SetCapture(bool on) {
  // Repeated calls do nothing, so the filter is installed at most once.
  if (on == capturing_) return;
  capturing_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool CompositeDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!capturing_ ||
      (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride))
    return skin::CBaseDialog::eventFilter(watched, event);
  // Only what is typed into this dialog.
  auto* widget = qobject_cast<QWidget*>(watched);
  // Key events bound for other windows pass through untouched.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget)))
    return skin::CBaseDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const model::KeyCode code = KeyCodeOfEvent(
      key->key(), key->modifiers().testFlag(Qt::KeypadModifier), key->nativeScanCode());
  // Unknown keys and the multimedia keys go on to the desktop.
  if (code == model::kNoKey || model::MediaIndexOfCode(code) >= 0) return false;
  if (type == QEvent::ShortcutOverride && shownPage_ != kPageMacro) {
    // Taken here, so no shortcut sees it.
    event->accept();
    return true;
  }
  if (shownPage_ == kPageMacro) {
    // Recording: what the recorder keeps from the desktop.
    if (type == QEvent::ShortcutOverride) {
      // The macro page lets shortcuts through unless it is recording.
      if (!macroPage_->recording()) return false;
      event->accept();
      return true;
    }
    // The recorder decides whether it consumes the key.
    return macroPage_->OnKey(code, type == QEvent::KeyRelease, key->isAutoRepeat());
  }
  // On the key page, repeated presses are ignored. Print Screen is captured on any of its events,
  // and every key event is consumed.
  const bool press = type == QEvent::KeyPress && !key->isAutoRepeat();
  if (press || code == model::kKeyPrintScreen) keyPage_->Capture(code);
  return true;
}

void CompositeDialog::OnWindowMessage(const platform::WindowMessage& message) {
  if (message.id == platform::kMsgLanguage) {
    // A language message with another code is consumed without reloading the texts.
    if (message.wParam == kCodeLanguage) SetTexts(static_cast<int>(message.lParam));
    return;
  }
  skin::CBaseDialog::OnWindowMessage(message);
}

void CompositeDialog::SetTexts(int languageIndex) {
  languageIndex_ = languageIndex;
  auto text = [languageIndex](const char* key) {
    return QString::fromStdString(settings::LookupText(key, languageIndex));
  };
  for (const Chrome& chrome : kChrome) {
    skin::CPngButton* button = controls_[chrome.id];
    if (chrome.caption != nullptr) button->setText(text(chrome.caption));
    if (chrome.tooltip != nullptr) button->SetTooltip(text(chrome.tooltip), true);
  }
  heading_->setText(text(macroOnly_ ? "MACRO_EDIT_TISHI" : "KEY_SETTING_TISHI"));
  keyPage_->SetTexts(languageIndex);
  mediaPage_->SetTexts(languageIndex);
  functionPage_->SetTexts(languageIndex);
  macroPage_->SetTexts(languageIndex);
}

void CompositeDialog::PlaceBeside(const QRect& b) {
  // The screen holding the button's centre is used, falling back to the primary screen; with no
  // screen, the dialog stays where it is.
  const QScreen* screen = QGuiApplication::screenAt(b.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect s = screen->geometry();
  const int w = width(), h = height();
  // W and H are one past the screen's right and bottom edges.
  const int W = s.right() + 1, H = s.bottom() + 1;
  const QPoint rightBelow(b.right() + 1, b.bottom() + 1);
  QPoint at = rightBelow;
  // Tries right-below, right-above, left-below and left-above, in that order, and falls back to
  // right-below. For example, with W 1920, the button's right edge at 1799 and a dialog 300 wide,
  // 1920 - 1800 = 120 is too little room, so the left side is tried if b.left() is at least 300.
  if (W - (b.right() + 1) >= w) {
    if (H - (b.bottom() + 1) >= h)
      at = rightBelow;
    else if (b.top() >= h)
      at = QPoint(b.right() + 1, b.top() - h);
  } else if (b.left() >= w) {
    if (H - (b.bottom() + 1) >= h)
      at = QPoint(b.left() - w, b.bottom() + 1);
    else if (b.top() >= h)
      at = QPoint(b.left() - w, b.top() - h);
  }
  // Wayland places windows itself; elsewhere the dialog goes beside the key.
  move(at);
}

}  // namespace editors
