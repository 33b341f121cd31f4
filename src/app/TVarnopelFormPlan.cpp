// The split plan: the three modes with their number boxes and labels, the
// output file names and the output list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>

#include "app/TVarnopelForm.h"
#include "app/TVarnopelFormPrivate.h"
#include "split/OutputFileName.h"

namespace varnopel {

// The files mode's label: the lines that each file gets, worked out by LinesPerFile from the file
// count, times the file count.
QString TVarnopelForm::FilesLabelText(qint64 files) const {
  return FormatCount(LinesPerFile(files)) + QStringLiteral(" 行 x ") + FormatCount(files) + QStringLiteral(" ファイル");
}

// The lines mode's label is the reverse: the lines per file are given, and FilesForLines derives
// how many files they make.
QString TVarnopelForm::LinesLabelText(qint64 lines) const {
  return FormatCount(lines) + QStringLiteral(" 行 x ") + FormatCount(FilesForLines(lines)) +
         QStringLiteral(" ファイル");
}

// The half mode's label shows the first part and what the session's line count leaves for the
// second; with 1000 lines and a half of 300 it reads "300 行 + 700 行".
QString TVarnopelForm::HalfLabelText(qint64 half) const {
  return FormatCount(half) + QStringLiteral(" 行 + ") + FormatCount(static_cast<qint64>(session().lineCount()) - half) +
         QStringLiteral(" 行");
}

// Builds the k-th output name from the output folder box, the input file box and the 1-based
// number, through the split module's function of the same name.
QString TVarnopelForm::OutputFileName(qint64 number) const {
  return QString::fromStdString(
      varnopel::OutputFileName(Edit2OutFolder->text().toStdString(), Edit1InFile->text().toStdString(), number));
}

// Refills ListView1 with one checked row per planned file. It returns false only when a name is
// refused with InvalidPathError, and true in every other case, including when the list is left
// empty.
bool TVarnopelForm::BuildOutputList(qint64 files) {
  if (Refreshing_) return true;
  // Nothing to plan with no lines (the number boxes are greyed then).
  if (files > kMostListedFiles || NumberBox1Files->value() == 0 || NumberBox2Lines->value() == 0 ||
      session().lineCount() == 0) {
    // Over kMostListedFiles files, a zero in either number box or no lines: the list and the
    // status line are emptied instead of filled.
    ListView1->clear();
    StatusPanel1()->clear();
    return true;
  }
  // Read once, so both status messages appear only while the window is on screen.
  const bool showing = isVisible();
  if (showing) StatusPanel1()->setText(QStringLiteral("出力ファイル一覧を作成中"));
  SetProgramCursor(Qt::WaitCursor);
  // Repainting is held off while rows are added and turned back on below, on the refused path too.
  ListView1->setUpdatesEnabled(false);
  ListView1->clear();
  SetFaceBackground(ListView1, false);
  QString refused;
  try {
    // File numbers start at 1; Pump().step() between rows keeps the window answering during a long
    // fill.
    for (qint64 k = 1; k <= files; ++k) {
      AddOutputRow(ListView1, OutputFileName(k));
      Pump().step();
    }
  } catch (const InvalidPathError& error) {
    // A refused name ends the loop, and the rows added before it stay in the list.
    refused = QString::fromStdString(error.what());
  }
  if (showing) {
    StatusPanel1()->setText(QStringLiteral("出力ファイル一覧 ") + QString::number(ListView1->topLevelItemCount()) +
                            QStringLiteral("行 を作成しました"));
  }
  // SetProgramCursor drops every override, so the wait cursor is put back when another operation
  // is still busy.
  SetProgramCursor(IsBusy() ? Qt::WaitCursor : Qt::ArrowCursor);
  ListView1->setUpdatesEnabled(true);
  // On a refused name the columns are not fitted and the page is not switched.
  if (!refused.isEmpty()) {
    dialogs().errorBox(refused);
    return false;
  }
  FitListColumns(ListView1);
  if (PageControl1->currentWidget() != tsWriteOut1) PageControl1->setCurrentWidget(tsWriteOut1);
  return true;
}

QList<QWidget*> TVarnopelForm::SplitModeControls() const {
  return {RadioButton1Files, RadioButton2Lines, RadioButton3Half, NumberBox1Files, NumberBox2Lines, NumberBox3Half};
}

// The step grows with the digits typed: 2 digits or fewer step by 1, and "12345" (5 digits) steps
// by 10^3 = 1000.
void TVarnopelForm::SetSpinStep(NumberBox* box) {
  const int digits = static_cast<int>(box->lineEdit()->text().size());
  box->setSingleStep(digits <= 2 ? 1 : static_cast<int>(std::pow(10, digits - 2)));
}

// Changing a box's value picks its mode, then updates its label and the list.
void TVarnopelForm::NumberBox1FilesChange() {
  RadioButton1Files->setChecked(true);
  const int files = NumberBox1Files->value();
  label1Files->setText(FilesLabelText(files));
  BuildOutputList(files);
}

void TVarnopelForm::NumberBox2LinesChange() {
  // The box's minimum of 1 already keeps the value from falling below it.
  RadioButton2Lines->setChecked(true);
  // The step is set from the text before the value is used.
  SetSpinStep(NumberBox2Lines);
  const int lines = NumberBox2Lines->value();
  Label2Lines->setText(LinesLabelText(lines));
  BuildOutputList(FilesForLines(lines));
}

void TVarnopelForm::NumberBox3HalfChange() {
  RadioButton3Half->setChecked(true);
  Label25Half->setText(HalfLabelText(NumberBox3Half->value()));
  SetSpinStep(NumberBox3Half);
  // Lets the new label paint before the list is built; the half mode always plans 2 files.
  Pump().step();
  BuildOutputList(2);
}

void TVarnopelForm::RadioButton1FilesClick() {
  // Does nothing while the window is not visible; otherwise only this mode's label is enabled and
  // the list follows this mode's box.
  if (!isVisible()) return;
  label1Files->setEnabled(true);
  Label2Lines->setEnabled(false);
  Label25Half->setEnabled(false);
  BuildOutputList(NumberBox1Files->value());
}

void TVarnopelForm::RadioButton2LinesClick() {
  if (!isVisible()) return;
  Label2Lines->setEnabled(true);
  label1Files->setEnabled(false);
  Label25Half->setEnabled(false);
  BuildOutputList(FilesForLines(NumberBox2Lines->value()));
}

void TVarnopelForm::RadioButton3HalfClick() {
  if (!isVisible()) return;
  Label25Half->setEnabled(true);
  label1Files->setEnabled(false);
  Label2Lines->setEnabled(false);
  BuildOutputList(2);
}

}  // namespace varnopel
