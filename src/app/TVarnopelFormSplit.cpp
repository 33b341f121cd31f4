// Execute: the split run around the engine, and the open-folder button.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <exception>

#include "app/ErrorTexts.h"
#include "app/OperationScope.h"
#include "app/TVarnopelForm.h"
#include "app/TVarnopelFormPrivate.h"
#include "decoding/TextEscapes.h"
#include "split/OutputFile.h"
#include "split/OutputFileName.h"

namespace varnopel {

namespace {

// Converts a Qt path into the local 8-bit file-name encoding that the engine's std::string paths
// carry; QFile::decodeName is the way back for display.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Answers the engine from the window's controls, which are read again for
// every file as the user may change them while the run goes on.
class WindowSplitCallbacks : public SplitCallbacks {
 public:
  // files is the plan's file count; through listed() it decides whether every output already has a
  // row in ListView1 or whether rows are added as files get written.
  WindowSplitCallbacks(TVarnopelForm& form, qint64 files) : form_(form), files_(files) {}

  void fileStarted(int64_t k, int64_t files) override {
    if (listed()) form_.ListView1->setCurrentItem(row(k));
    form_.StatusPanel1()->setText(QStringLiteral("%1 / %2 実行中").arg(k).arg(files));
  }
  // Without a list there are no check boxes, so every file is taken as checked.
  bool isChecked(int64_t k) override { return !listed() || row(k)->checkState(0) == Qt::Checked; }
  void fileSkipped(int64_t k) override { row(k)->setText(1, QStringLiteral("0")); }
  bool dealOut() override { return form_.CheckBox3Distribute->isChecked(); }
  // A listed file is written to the path shown in its row's first column; otherwise the name is
  // worked out from k, which counts from 1, as do all the k here.
  std::string pathFor(int64_t k) override { return LocalPath(listed() ? row(k)->text(0) : form_.OutputFileName(k)); }
  bool overwriteWithoutAsking() override { return form_.CheckBox2OverWrite->isChecked(); }
  // The dialog's Yes, No and YesToAll map one to one; any other answer, such as closing the
  // dialog, cancels.
  OverwriteAnswer askOverwrite(const std::string& path) override {
    const QString text = QStringLiteral("ファイルは既に存在します\r\n") + QFile::decodeName(path.c_str()) +
                         QStringLiteral("上書きしますか？");
    switch (form_.dialogs().overwriteQuestion(text)) {
      case Dialogs::Answer::Yes: return OverwriteAnswer::Yes;
      case Dialogs::Answer::No: return OverwriteAnswer::No;
      case Dialogs::Answer::YesToAll: return OverwriteAnswer::YesToAll;
      default: return OverwriteAnswer::Cancel;
    }
  }
  // Ticking the box makes overwriteWithoutAsking true for the files still to come, and the choice
  // stays visible after the run.
  void overwriteAll() override { form_.CheckBox2OverWrite->setChecked(true); }
  std::string lineBreak() override {
    // Read right before each file is written, as the menu may change meanwhile.
    LineBreakChoice choice = LineBreakChoice::CrLf;
    // CrLf stays when none of the three menu items is checked; if more than one is, Same wins over
    // Cr and Cr wins over Lf.
    if (form_.mmSameLB1->isChecked()) choice = LineBreakChoice::Same;
    else if (form_.mmCR1->isChecked()) choice = LineBreakChoice::Cr;
    else if (form_.mmLF1->isChecked()) choice = LineBreakChoice::Lf;
    return form_.session().outputLineBreak(choice);
  }
  // Polling events here lets a click on the cancel button set IsCanceled, which canceled() then
  // reports to the engine.
  void progress(int64_t value) override {
    form_.SetProgressValue(value);
    form_.Pump().poll();
  }
  bool canceled() override { return form_.IsCanceled; }
  void keepResponsive() override { form_.Pump().step(); }
  // Without a list, a row is made only once the file exists and is named by its decoded path;
  // either way its line count is filled in and the row is scrolled into view.
  void fileWritten(int64_t k, const std::string& path, int64_t lines) override {
    QTreeWidgetItem* item = nullptr;
    if (listed()) {
      item = row(k);
    } else {
      item = AddOutputRow(form_.ListView1, QFile::decodeName(path.c_str()));
    }
    item->setText(1, TVarnopelForm::FormatCount(lines));
    form_.ListView1->setCurrentItem(item);
    form_.ListView1->scrollToItem(item);
    form_.FitListColumns(form_.ListView1);
    form_.Pump().step();
  }

 private:
  // This is the same threshold Button3ExecClick uses when it builds the rows of a listed plan
  // before the run.
  bool listed() const { return files_ <= kMostListedFiles; }
  QTreeWidgetItem* row(int64_t k) const { return form_.ListView1->topLevelItem(static_cast<int>(k - 1)); }

  TVarnopelForm& form_;
  qint64 files_;
};

// Drops everything the session holds and lets the window repaint, then loads every input name in
// ListView2 again, in the list's current order.
void TVarnopelForm::RereadInputFiles() {
  Session1_.clear();
  Pump().pumpNow();
  QStringList names;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) names << ListView2->topLevelItem(i)->text(0);
  ReadInputFiles(names, LoadRoad::Reread);
}

// Characters the output's code page cannot hold (inputs of other code
// pages joined) are never substituted unasked: true when there are none or
// the user lets them be replaced.
bool TVarnopelForm::MayWriteEveryCharacter() {
  UnwritableText bad;
  try {
    // The scan steps the event pump as it goes, so the window stays responsive on large inputs.
    bad = Session1_.findUnwritable(HeaderLines(), [this] { Pump().step(); });
  } catch (const std::exception&) {
    return true;  // an input that cannot be read again fails the run itself, with its message
  }
  if (bad.count == 0) return true;
  // Gives upper-case hex padded with zeros to width digits; for example, 0x3A at width 4 gives
  // 003A.
  const auto hex = [](uint value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, u'0');
  };
  const char32_t c = bad.character;
  QString character;
  // A byte that could not be decoded is shown as that byte, a lone surrogate by its code point,
  // and any other character quoted with its code point.
  if (escapes::IsByte(c)) character = QStringLiteral("読めないバイト 0x") + hex(escapes::Low(c), 2);
  else if (c >= 0xD800 && c <= 0xDFFF) character = QStringLiteral("対のないサロゲート U+") + hex(c, 4);
  else character = QStringLiteral("「") + QString::fromUcs4(&c, 1) + QStringLiteral("」(U+") + hex(c, 4) + u')';
  const QString text =
      QStringLiteral(
          "出力の文字コード (%1) で書けない文字が %2 個あります。\r\n最初は %3 の %4 行目の%5 です。\r\n\r\n")
          .arg(QString::fromStdString(CodePageName(Session1_.outputCodePage())), FormatCount(bad.count),
               FileNamePart(QFile::decodeName(bad.path.c_str())), FormatCount(bad.line), character) +
      QStringLiteral("代替文字に置き換えて書き出しますか？\r\n（いいえ: 何も書き出しません）");
  // A true answer lets the characters be replaced; false makes the caller stop before anything is
  // written.
  return dialogs().question(text);
}

void TVarnopelForm::Button3ExecClick() {
  // Nothing happens while another operation runs, or when the input field, the output folder or
  // the input list is empty.
  if (IsBusy() || Edit1InFile->text().trimmed().isEmpty() || Edit2OutFolder->text().trimmed().isEmpty() ||
      ListView2->topLevelItemCount() == 0) {
    return;
  }
  OperationScope operation(*this);
  // A file changed on disk since it was surveyed is read again, so that the
  // run writes what is there now.
  const bool changed = !Session1_.textHeld() && !Session1_.changedInputs().empty();
  // With several inputs and an edited list, the joined lines must follow the list's current order,
  // so the inputs are read again here too; changed also decides whether the final status mentions
  // the reread.
  if ((ListView2->topLevelItemCount() > 1 && IsListView2Modified) || changed) RereadInputFiles();
  if (Session1_.lineCount() == 0) {
    StatusPanel1()->setText(QStringLiteral("分割する行がありません"));
    return;
  }

  const qint64 n = static_cast<qint64>(Session1_.lineCount());
  SplitPlan plan;
  // Files is the fallback when neither the Lines button nor the Half button is checked.
  if (RadioButton2Lines->isChecked()) plan = Session1_.plan(SplitMode::Lines, NumberBox2Lines->value());
  else if (RadioButton3Half->isChecked()) plan = Session1_.plan(SplitMode::Half, NumberBox3Half->value());
  else plan = Session1_.plan(SplitMode::Files, NumberBox1Files->value());
  // A listed plan needs a row per file: after a command-line load or a
  // restore the list is empty until something rebuilds it.
  if (plan.files <= kMostListedFiles && ListView1->topLevelItemCount() != plan.files) {
    if (!BuildOutputList(plan.files)) {
      StatusPanel1()->setText(FileNamePart(Edit1InFile->text()) + QStringLiteral(" の処理を打切りました"));
      return;
    }
  }

  // The output encoding is applied first, because the check below asks which characters the
  // output's code page can hold.
  ApplyOutputEncoding();
  if (!MayWriteEveryCharacter()) {
    StatusPanel1()->setText(FileNamePart(Edit1InFile->text()) + QStringLiteral(" の処理を打切りました"));
    return;
  }

  EnableWorkControls(false);
  // The plan must stay as it was when the run started.
  for (QWidget* control : SplitModeControls()) control->setEnabled(false);
  SetFaceBackground(ListView1, false);
  PageControl1->setCurrentWidget(tsWriteOut1);
  // Lets the tab switch and the disabled controls show before the run holds the thread.
  Pump().pumpNow();
  ShowProgress(ProgressState::Normal, 0, n);
  ShowCancelButton(Button3Exec);
  EnableCloseCommand(false);
  SetBusyTab(tsWriteOut1, true);
  SetProgramCursor(Qt::BusyCursor);
  // Counts from an earlier run are cleared, so the column shows only this run's files.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) ListView1->topLevelItem(i)->setText(1, QString());

  WindowSplitCallbacks callbacks(*this, plan.files);
  SplitResult result;
  QString failure;
  // FileError is caught first for its own message; any other exception shows its what() text, and
  // result then stays default-constructed.
  try {
    result = Session1_.run(plan, callbacks, HeaderLines());
  } catch (const FileError& error) {
    failure = FileErrorText(error);
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }

  // The window is restored whatever the outcome, before the status is set.
  HideCancelButton();
  EnableCloseCommand(true);
  SetBusyTab(tsWriteOut1, false);
  SetProgramCursor(Qt::ArrowCursor);
  for (QWidget* control : SplitModeControls()) control->setEnabled(true);
  const QString inputName = FileNamePart(Edit1InFile->text());
  // A failure, the user's cancel, the engine's canceled flag or its lastDeclined flag each report
  // the run as broken off.
  if (!failure.isEmpty() || IsCanceled || result.canceled || result.lastDeclined) {
    StatusPanel1()->setText(inputName + QStringLiteral(" の処理を打切りました"));
  } else {
    StatusPanel1()->setText(Label1InFile->text() + QStringLiteral(" を ") + FormatCount(plan.files) +
                            (CheckBox3Distribute->isChecked() ? QStringLiteral(" ファイルに振分け出力しました")
                                                              : QStringLiteral(" ファイルに分割出力しました")) +
                            OutputEncodingNote() +
                            (changed ? QStringLiteral("（変更されていた入力を読み直しました）") : QString()));
  }
  EnableWorkControls(true);
  Button4Open->setEnabled(true);
  ListView1->setEnabled(true);
  // The error box comes after the controls are back, so the window is usable behind it.
  if (!failure.isEmpty()) dialogs().errorBox(failure);
  // Draws attention to the window when the run ends while another window is active.
  if (!isActiveWindow()) FlashAndRestore(10, 500);
}

void TVarnopelForm::Button4OpenClick() {
  const QString folder = Edit2OutFolder->text();
  if (folder.trimmed().isEmpty()) return;
  if (ListView1->topLevelItemCount() == 1) ListView1->setCurrentItem(ListView1->topLevelItem(0));
  QTreeWidgetItem* selected = ListView1->currentItem();
  // With no selected row, the output folder itself is opened.
  if (selected == nullptr || !selected->isSelected()) {
    shell().openDocument(folder);  // a failure here shows nothing
    return;
  }
  const QString path = selected->text(0);
  if (path.isEmpty()) return;
  // A written file is shown in the file manager; otherwise its folder, the text before the last
  // slash, is opened: /out/a-1.txt opens /out, and /a.txt opens /.
  if (QFileInfo(path).isFile()) {
    ShowInFileManager(path);
  } else {
    ShellOpen(path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1)));
  }
}

}  // namespace varnopel
