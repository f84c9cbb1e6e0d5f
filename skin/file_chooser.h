// The file choosers of the windows: one call for open and save dialogs, with
// a seam through which tests give the answer instead of a person.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace skin {

struct FileRequest {
  bool save = false;
  QString caption;
  // Where the chooser opens, and the name it proposes (may be empty).
  QString folder;
  QString initialName;
  // Qt's filter form: "Profiles (*.fwc);;All files (*)".
  QString filter;
  // Added to a typed name that has no suffix ("fwc").
  QString defaultSuffix;
};

// Given the request, returns the chosen path; empty when cancelled.
using FileChooserSeam = std::function<QString(const FileRequest& request)>;
void SetFileChooserSeam(FileChooserSeam seam);

// The chosen path, empty when cancelled. A save chooser asks before it
// overwrites an existing file.
QString ChooseFile(QWidget* parent, const FileRequest& request);

}  // namespace skin
