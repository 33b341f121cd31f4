// The settings menu's output encoding, header line and CSV records: what
// they hand to the session, and reading the inputs again when they change.
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

#include "app/TVarnopelForm.h"
#include "app/TVarnopelFormPrivate.h"
#include "decoding/CodePage.h"

namespace varnopel {

namespace {

struct EncodingChoice {
  int32_t codePage;  // SplitSession::kInputCodePage: the input's
  SplitSession::Mark mark;
  const char* name;  // as the status line names it
};

// The encodings in the order of the menu items.
constexpr EncodingChoice kOutputEncodings[] = {
    {SplitSession::kInputCodePage, SplitSession::Mark::Default, ""},
    {cp::Utf8, SplitSession::Mark::Without, "UTF-8"},
    {cp::Utf8Bom, SplitSession::Mark::With, "UTF-8 BOM付き"},
    {cp::ShiftJis, SplitSession::Mark::Default, "Shift_JIS"},
    {cp::EucJp, SplitSession::Mark::Default, "EUC-JP"},
    {cp::Jis, SplitSession::Mark::Default, "JIS"},
    {cp::Utf16LE, SplitSession::Mark::With, "UTF-16LE"},
};

// The checked item's place in its group; the first when none is checked.
qsizetype ChosenIndex(const QActionGroup* group) {
  return std::max<qsizetype>(group->actions().indexOf(group->checkedAction()), 0);
}

}  // namespace

void TVarnopelForm::ApplyOutputEncoding() {
  const EncodingChoice& encoding = kOutputEncodings[ChosenIndex(OutputEncodingGroup1)];
  Session1_.setOutputEncoding(encoding.codePage, encoding.mark);
}

QString TVarnopelForm::OutputEncodingNote() const {
  const qsizetype chosen = ChosenIndex(OutputEncodingGroup1);
  if (chosen == 0) return {};
  // Each choice is the input's own encoding for exactly one code page: the
  // code page numbers tell UTF-8 with a mark from UTF-8 without one.
  const EncodingChoice& encoding = kOutputEncodings[chosen];
  if (encoding.codePage == Session1_.codePage()) return {};
  return QStringLiteral(" (文字コード ") + QString::fromUtf8(encoding.name) + u')';
}

void TVarnopelForm::TakeHeaderLine(bool fresh) {
  if (fresh) {
    HeaderText1.clear();
    HeaderTaken1 = false;
  }
  if (!mmHeader1->isChecked() || HeaderTaken1 || Session1_.lineCount() == 0) return;
  HeaderText1.clear();
  for (std::string_view line : Session1_.takeHeader(1)) HeaderText1.emplace_back(line);
  HeaderTaken1 = true;
}

void TVarnopelForm::RetakeHeaderAfterHold() {
  if (!HeaderTaken1) return;
  HeaderText1.clear();
  for (std::string_view line : Session1_.takeHeader(1)) HeaderText1.emplace_back(line);
}

std::vector<std::string_view> TVarnopelForm::HeaderLines() const {
  if (!Session1_.textHeld()) return {};
  return {HeaderText1.begin(), HeaderText1.end()};
}

QString TVarnopelForm::TotalsText() const {
  return (HeaderTaken1 ? QStringLiteral("見出し + ") : QString()) +
         FormatCount(static_cast<qint64>(Session1_.lineCount())) +
         (Session1_.csv() ? QStringLiteral(" 行 (CSV) / ") : QStringLiteral(" 行 / ")) +
         QString::number(ListView2->topLevelItemCount()) + QStringLiteral(" ファイル (") +
         QString::fromStdString(CodePageName(Session1_.codePage())) + u')';
}

void TVarnopelForm::RereadForOptions(const QString& doneText) {
  QStringList names;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) names << ListView2->topLevelItem(i)->text(0);
  if (names.isEmpty()) {
    StatusPanel1()->setText(doneText);
    return;
  }
  EnableWorkControls(false);
  ListView2->clear();
  SetFaceBackground(ListView2, false);
  Pump().pumpNow();
  ReadInputFiles(names, LoadRoad::Restore);
  // The lines are in the list's order again, reorderings undone.
  IsListView2Modified = false;
  EnableWorkControls(true);
  RefreshAfterLoad(true);
  StatusPanel1()->setText(doneText + QStringLiteral("（入力を読み直しました）"));
}

void TVarnopelForm::mmHeader1Click() {
  if (IsBusy()) {
    mmHeader1->setChecked(!mmHeader1->isChecked());
    return;
  }
  // The header is the input's first line as read, so reorderings made
  // before are undone: the lines are read again.
  RereadForOptions(mmHeader1->isChecked() ? QStringLiteral("先頭行を見出しとして各ファイルに付けます")
                                          : QStringLiteral("見出しを付けません"));
}

void TVarnopelForm::mmCsv1Click() {
  if (IsBusy()) {
    mmCsv1->setChecked(!mmCsv1->isChecked());
    return;
  }
  Session1_.setCsv(mmCsv1->isChecked());
  RereadForOptions(mmCsv1->isChecked() ? QStringLiteral("CSVの行単位で分割します")
                                       : QStringLiteral("改行ごとの行単位で分割します"));
}

}  // namespace varnopel
