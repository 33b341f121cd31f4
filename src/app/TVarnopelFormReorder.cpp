// Reverse, shuffle, the two sorts, duplicate removal and restore.
#include <QFile>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "app/ErrorTexts.h"
#include "app/EventPump.h"
#include "app/OperationScope.h"
#include "app/TVarnopelForm.h"
#include "app/TVarnopelFormPrivate.h"
#include "workspace/ExternalReorder.h"

namespace varnopel {

namespace {

// Keeps the window alive while the text is read, and notes why a file failed.
class HoldEvents : public LoadEvents {
 public:
  explicit HoldEvents(EventPump& pump) : pump_(pump) {}
  // The last failed file's path, followed by the reason for the failure, for the message shown
  // when holding fails.
  QString reason;
  bool fileFailed(size_t, size_t, const std::string& path, const ReadFailure& failure) override {
    reason = QFile::decodeName(path.c_str()) + ReadFailureReason(failure);
    return false;
  }
  // Called while the text is read, so the window keeps handling its events.
  void keepAlive() override { pump_.poll(); }

 private:
  EventPump& pump_;
};

}  // namespace

// Returns true at once when the text is already held. Otherwise it checks the memory it needs,
// reads the text and takes the header again from the held text.
bool TVarnopelForm::HoldTextForReordering() {
  if (Session1_.textHeld()) return true;
  const SplitSession::MemoryNeed need = Session1_.memoryToHold();
  // The memory check comes before any reading, so a refusal leaves the session untouched.
  if (!need.fits()) {
    // Said before anything is read: nothing changes.
    dialogs().information(QStringLiteral("並べ替えには約 ") + FormatCount(need.neededMegabytes) +
                          QStringLiteral(" MB のメモリが必要ですが、使えるのは ") +
                          FormatCount(need.availableMegabytes) +
                          QStringLiteral(" MB です。\r\n並べ替えずに分割することはできます。"));
    return false;
  }
  StatusPanel1()->setText(QStringLiteral("並べ替えのために読込中"));
  Pump().pumpNow();
  HoldEvents events(Pump());
  if (Session1_.holdText(events)) {
    // A header already taken is gathered again from the text now held.
    RetakeHeaderAfterHold();
    return true;
  }
  dialogs().information(QStringLiteral("読込めませんでした\r\n") + events.reason);
  return false;
}

// Runs one step through temporary files on a worker thread while this thread pumps events and
// moves the progress bar. It returns true on success and fills removed with what the session
// returns.
bool TVarnopelForm::ReorderOnDisk(SplitSession::DiskStep step, const QString& busyText, int64_t& removed) {
  StatusPanel1()->setText(busyText + QStringLiteral(" (一時ファイル使用)"));
  // Progress is shown in thousandths: with done 3 of total 12, the bar shows 3 * 1000 / 12 = 250.
  constexpr qint64 kScale = 1000;
  ShowProgress(ProgressState::Normal, 0, kScale);
  ShowCancelButton();
  SetProgramCursor(Qt::BusyCursor);
  Pump().pumpNow();
  const SortOrder order = mmSortNum1->isChecked() ? SortOrder::Numeric : SortOrder::Dictionary;
  // The work runs on a thread of its own, and the window pumps its events
  // meanwhile: a sorted run takes seconds without a point to poll at.
  std::atomic<int64_t> done{0};
  // Starts at 1, and the division below uses at least 1, so the bar reads 0 before the first
  // report.
  std::atomic<int64_t> total{1};
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      // The callback stores the counts and hands back the stop flag; a cancel comes back as
      // ReorderCanceled, caught below.
      removed = Session1_.reorderOnDisk(step, order, Random1, [&](int64_t d, int64_t t) {
        done = d;
        total = t;
        return stop.load();
      });
    } catch (...) {
      // Any exception is kept and thrown again on this thread; finished is set in either case.
      failure = std::current_exception();
    }
    finished = true;
  });
  while (!finished) {
    SetProgressValue(done * kScale / std::max<int64_t>(total, 1));
    Pump().pumpNow();
    // A press of the Cancel button reaches the worker only through stop, at the next report.
    if (IsCanceled) stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(EventPump::kIntervalMs));
  }
  // Joined only after finished, so removed and failure are read once the worker is done.
  worker.join();
  HideCancelButton();
  SetProgramCursor(Qt::ArrowCursor);
  ShowProgress(ProgressState::Normal, 0, kScale);
  if (!failure) return true;
  // The list is as it was: the temporary files of the work are gone.
  const bool dedup = step == SplitSession::DiskStep::Dedup;
  try {
    // Rethrown to sort the failures by type: a cancel changes only the status line, while an error
    // gets a box and then the common status line.
    std::rethrow_exception(failure);
  } catch (const ReorderCanceled&) {
    StatusPanel1()->setText(dedup ? QStringLiteral("重複の除去を打切りました")
                                  : QStringLiteral("並べ替えを打切りました"));
    return false;
  } catch (const FileError& error) {
    dialogs().errorBox(FileErrorText(error));
  } catch (const std::exception& error) {
    dialogs().errorBox(QString::fromStdString(error.what()));
  }
  StatusPanel1()->setText(Label1InFile->text() + QStringLiteral(" の処理を打切りました"));
  return false;
}

// When the list's order was changed, the files are read again in that order. It returns true when
// nothing was changed or when no file failed to read.
bool TVarnopelForm::ReadNewInputOrder() {
  if (!IsListView2Modified) return true;
  QStringList names;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) names << ListView2->topLevelItem(i)->text(0);
  // Read in the streaming way first: the text is then held as for any
  // reordering, and a file that fails leaves the order still to be read.
  return ReadInputFiles(names, LoadRoad::Reread).failed == 0;
}

// Shared by reverse, shuffle and both sorts. It reads a changed order first, then runs step on
// disk when the text is past the memory budget, and otherwise runs work on the held text.
void TVarnopelForm::RunReordering(const QString& busyText, const QString& doneText, bool progress, bool cancelButton,
                                  SplitSession::DiskStep step, const std::function<void()>& work) {
  if (IsBusy()) return;
  OperationScope operation(*this);
  EnableWorkControls(false);
  if (!ReadNewInputOrder()) {
    EnableWorkControls(true);
    StatusPanel1()->setText(QString());
    return;
  }
  if (!Session1_.reordersInMemory()) {
    // Past the memory budget: through temporary files.
    int64_t removed = 0;
    // The disk path uses step only; work is not called, and the removed count goes unused here.
    const bool done = ReorderOnDisk(step, busyText, removed);
    EnableWorkControls(true);
    if (done) StatusPanel1()->setText(Label1InFile->text() + doneText);
    return;
  }
  if (!HoldTextForReordering()) {
    EnableWorkControls(true);
    StatusPanel1()->setText(QString());
    return;
  }
  StatusPanel1()->setText(busyText);
  Pump().pumpNow();
  // The bar shows half done before the work and full after it, with nothing in between.
  if (progress) {
    ShowProgress(ProgressState::Normal, 1, 2);
    Pump().pumpNow();
  }
  if (cancelButton) ShowCancelButton();
  // The work itself runs to its end: the list is always wholly reordered.
  work();
  if (progress) ShowProgress(ProgressState::Normal, 2, 2);
  if (cancelButton) HideCancelButton();
  EnableWorkControls(true);
  StatusPanel1()->setText(Label1InFile->text() + doneText);
}

void TVarnopelForm::Button6ReverseClick() {
  RunReordering(QStringLiteral("逆順に反転中"), QStringLiteral(" の内容を逆順に反転しました"), true, true,
                SplitSession::DiskStep::Reverse, [this] { Session1_.reverse(); });
}

void TVarnopelForm::Button5RandomClick() {
  RunReordering(QStringLiteral("乱順に撹拌中"), QStringLiteral(" の内容を乱順に撹拌しました"), true, true,
                SplitSession::DiskStep::Shuffle, [this] {
                  SetProgramCursor(Qt::BusyCursor);
                  Session1_.shuffle(Random1);
                });
}

void TVarnopelForm::Button7AscendClick() {
  // The sort order is read at click time and captured by value for the work.
  const SortOrder order = mmSortNum1->isChecked() ? SortOrder::Numeric : SortOrder::Dictionary;
  RunReordering(QStringLiteral("昇順に整列中"), QStringLiteral(" の内容を昇順に整列しました"), false, false,
                SplitSession::DiskStep::SortAscending, [this, order] { Session1_.sort(order, false); });
}

void TVarnopelForm::Button8DescendClick() {
  const SortOrder order = mmSortNum1->isChecked() ? SortOrder::Numeric : SortOrder::Dictionary;
  RunReordering(QStringLiteral("降順に整列中"), QStringLiteral(" の内容を降順に整列しました"), true, false,
                SplitSession::DiskStep::SortDescending, [this, order] { Session1_.sort(order, true); });
}

void TVarnopelForm::Button10CompressClick() {
  if (IsBusy()) return;
  OperationScope operation(*this);
  EnableWorkControls(false);
  // Reads lineCount when called, so after the removal: with n 1000 and 120 removed it reads "1000
  // 行 - 120 行 = 880 行".
  const auto doneText = [this](qint64 n, qint64 removed) {
    return QStringLiteral("重複を除去しました ") + FormatCount(n) + QStringLiteral(" 行 - ") + FormatCount(removed) +
           QStringLiteral(" 行 = ") + FormatCount(static_cast<qint64>(Session1_.lineCount())) + QStringLiteral(" 行");
  };
  if (!ReadNewInputOrder()) {
    EnableWorkControls(true);
    StatusPanel1()->setText(QString());
    return;
  }
  if (!Session1_.reordersInMemory()) {
    // Counted before the disk step, so the message shows the count from before the removal.
    const qint64 n = static_cast<qint64>(Session1_.lineCount());
    int64_t removed = 0;
    const bool done = ReorderOnDisk(SplitSession::DiskStep::Dedup, QStringLiteral("重複を圧縮中"), removed);
    EnableWorkControls(true);
    if (done) StatusPanel1()->setText(doneText(n, removed));
    return;
  }
  if (!HoldTextForReordering()) {
    EnableWorkControls(true);
    StatusPanel1()->setText(QString());
    return;
  }
  StatusPanel1()->setText(QStringLiteral("重複を圧縮中"));
  Pump().pumpNow();
  const qint64 n = static_cast<qint64>(Session1_.lineCount());
  ShowProgress(ProgressState::Normal, 0, n);
  ShowCancelButton();
  SetProgramCursor(Qt::BusyCursor);
  // The callback gets the index and whether the line repeats an earlier one. A repeat paints the
  // bar paused, and returning IsCanceled stops the removal.
  const DedupResult result = Session1_.removeDuplicates([this](int64_t i, bool repeated) {
    SetProgressState(repeated ? ProgressState::Paused : ProgressState::Normal);
    SetProgressValue(i);
    Pump().poll();
    return IsCanceled;
  });
  HideCancelButton();
  SetProgramCursor(Qt::ArrowCursor);
  ShowProgress(ProgressState::Normal, 0, n);
  EnableWorkControls(true);
  if (result.canceled) {
    // The list is left as it was before the removal.
    StatusPanel1()->setText(QStringLiteral("重複の除去を打切りました"));
    return;
  }
  StatusPanel1()->setText(doneText(n, result.removed));
}

// Reads the input files again in the list's order. The list is emptied first, so the names
// gathered here are all that is read.
void TVarnopelForm::Button9ReloadClick() {
  if (IsBusy()) return;
  OperationScope operation(*this);
  EnableWorkControls(false);
  QStringList names;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) names << ListView2->topLevelItem(i)->text(0);
  ListView2->clear();
  SetFaceBackground(ListView2, false);
  Pump().pumpNow();
  // Reads the files in the list's order: an order given before is taken up.
  ReadInputFiles(names, LoadRoad::Restore);
  EnableWorkControls(true);
  RefreshAfterInputs();
  StatusPanel1()->setText(QStringLiteral("復元しました"));
}

}  // namespace varnopel
