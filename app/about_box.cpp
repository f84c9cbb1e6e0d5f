#include "app/about_box.h"

#include <QVBoxLayout>

#include "settings/language_table.h"

namespace app {

// The dialog has no parent, so it is a top-level window; each child widget is parented to it.
CAboutBox::CAboutBox(const QString& link, const QString& version)
    : QDialog(nullptr),
      introduction_(new QLabel(this)),
      copyright_(new QLabel(this)),
      link_(new skin::CHyperLink(this)),
      ok_(new QPushButton(this)) {
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QStringLiteral("<b>Quorvane</b> %1").arg(version), this);
  introduction_->setWordWrap(true);
  copyright_->setWordWrap(true);
  link_->SetTarget(link);
  // The casts give the braced list a single element type, which the range-for needs.
  for (QWidget* widget : {static_cast<QWidget*>(name), static_cast<QWidget*>(introduction_),
                          static_cast<QWidget*>(copyright_), static_cast<QWidget*>(link_)})
    layout->addWidget(widget);
  layout->addWidget(ok_, 0, Qt::AlignRight);
  // OK and Cancel hide it; it is created again only when it is gone.
  connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
  setMinimumWidth(360);
}

void CAboutBox::SetTexts(int languageIndex) {
  auto text = [languageIndex](const char* key) {
    return QString::fromStdString(settings::LookupText(key, languageIndex));
  };
  setWindowTitle(text("LANG_ABOUT_TITLE"));
  introduction_->setText(text("GUANYU_JIESHAO"));
  copyright_->setText(text("GUANYU_BANQUAN"));
  ok_->setText(text("LANG_ABOUT_OK"));
}

}  // namespace app
