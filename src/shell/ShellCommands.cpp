/*
 * Builds the failure texts of the desktop actions and runs each action on a ShellServices, showing
 * any failure in an information box of Dialogs. ShellOpen installs the late failure handler before
 * it calls openDocument, so a failure the opener reports after that call returns still reaches a
 * box. The handler holds only a weak_ptr to the dialogs, so a report that arrives after they are
 * gone is dropped.
 */
#include "shell/ShellCommands.h"

#include <QFileInfo>

#include "split/SystemErrorText.h"

namespace varnopel {

namespace {

QString ErrorText(int error) { return QString::fromStdString(SystemErrorText(error)); }

}  // namespace

QString OpenFailedText(int error, const QString& target, const QString& reason) {
  // A reason takes the place of the system's text for the number: error 2 with the reason "Failed
  // to find…" shows that reason on the second line.
  return QStringLiteral("Open Failed ") + QString::number(error) + QStringLiteral("\r\n") +
         (reason.isEmpty() ? ErrorText(error) : reason) + QStringLiteral("\r\n") + target;
}

QString OpenByFailedText(int error, const QString& program, const QStringList& arguments) {
  return QStringLiteral("OpenBy Failed ") + QString::number(error) + QStringLiteral("\r\n") + ErrorText(error) +
         QStringLiteral("\r\n") + program + QStringLiteral("\r\n") + arguments.join(u' ');
}

void ShellOpen(ShellServices& shell, const std::shared_ptr<Dialogs>& dialogs, const QString& target) {
  const std::weak_ptr<Dialogs> boxes = dialogs;
  // Set on every call, replacing the handler of any earlier open.
  shell.setLateFailureHandler([boxes](int error, const QString& failed, const QString& reason) {
    if (const auto alive = boxes.lock()) alive->information(OpenFailedText(error, failed, reason));
  });
  const int error = shell.openDocument(target);
  // An immediate failure uses the reason that openDocument left behind.
  if (error != 0) dialogs->information(OpenFailedText(error, target, shell.openFailureReason()));
}

void ShellOpenWith(ShellServices& shell, Dialogs& dialogs, const QString& program, const QStringList& arguments) {
  const int error = shell.startProgram(program, arguments);
  if (error != 0) dialogs.information(OpenByFailedText(error, program, arguments));
}

void ShowFileProperties(ShellServices& shell, Dialogs& dialogs, const QString& path) {
  const QFileInfo info(path);
  // A dangling symlink still counts as present: exists() follows the link, while isSymLink() does
  // not.
  if (!info.exists() && !info.isSymLink()) {
    dialogs.information(QStringLiteral("プロパティを表示できませんでした\r\n") + path);
    return;
  }
  if (!shell.showItemProperties(path)) dialogs.fileProperties(path);
}

void ShowInFileManager(ShellServices& shell, const std::shared_ptr<Dialogs>& dialogs, const QString& path) {
  if (shell.showItems({path})) return;
  // Opens the containing folder, without the file selected.
  ShellOpen(shell, dialogs, QFileInfo(path).absolutePath());
}

QString SpecialFolderPath(ShellServices& shell, SpecialFolder which) {
  QString folder = shell.specialFolder(which);
  // Adds '/' only when it is missing, so a path is never given two.
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace varnopel
