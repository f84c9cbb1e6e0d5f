/*
 * Answers each file request either from the installed seam or from a modal QFileDialog built from
 * the request. The seam is a single static, so once set it answers every later call until it is
 * replaced.
 */
#include "skin/file_chooser.h"

#include <QFileDialog>

namespace skin {
namespace {

FileChooserSeam& Seam() {
  static FileChooserSeam seam;
  return seam;
}

}  // namespace

void SetFileChooserSeam(FileChooserSeam seam) {
  Seam() = std::move(seam);
}

QString ChooseFile(QWidget* parent, const FileRequest& request) {
  if (Seam()) return Seam()(request);
  QFileDialog chooser(parent, request.caption, request.folder, request.filter);
  chooser.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  chooser.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  chooser.setDefaultSuffix(request.defaultSuffix);
  if (!request.initialName.isEmpty()) chooser.selectFile(request.initialName);
  // A rejected dialog and an accepted one with no file both give an empty string, the same answer
  // a seam gives for a cancel.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
  return chooser.selectedFiles().constFirst();
}

}  // namespace skin
