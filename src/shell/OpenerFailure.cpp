/*
 * Turns a failing exit of the opener into an errno value and a cause in words. LastLine scans the
 * error output from its end and strips the opener's name and the target that the opener repeats.
 * JudgeOpenerExit starts from EIO with that line, and changes the number only for xdg-open's exit
 * codes 2 and 3.
 */
#include "shell/OpenerFailure.h"

#include <QStringList>
#include <QUrl>

#include <cerrno>

namespace varnopel {

namespace {

// The opener's last words, which name the cause ("gio: file:///a.html:
// Failed to find default application…" gives "Failed to find…").
QString LastLine(const QString& opener, const QByteArray& standardError, const QString& target) {
  const QStringList lines = QString::fromLocal8Bit(standardError).split(u'\n', Qt::SkipEmptyParts);
  for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
    QString text = line->trimmed();
    if (text.isEmpty()) continue;
    const QString self = opener + QStringLiteral(": ");
    if (text.startsWith(self)) text = text.mid(self.size());
    const QString url = QUrl::fromUserInput(target).toString(QUrl::FullyEncoded);
    for (const QString& named : {target, url}) {
      const QString prefix = named + QStringLiteral(": ");
      if (!named.isEmpty() && text.startsWith(prefix)) {
        text = text.mid(prefix.size());
        break;
      }
    }
    // The last non-empty line decides; earlier lines are never looked at.
    return text;
  }
  return {};
}

}  // namespace

OpenerFailure JudgeOpenerExit(const QString& opener, bool crashed, int exitCode, const QByteArray& standardError,
                              const QString& target) {
  OpenerFailure failure{EIO, LastLine(opener, standardError, target)};
  // gio gives 2 for any failure; xdg-open's codes say what went wrong.
  if (crashed || opener != QStringLiteral("xdg-open")) return failure;
  // Any other xdg-open code stays EIO.
  if (exitCode == 2) {
    failure.error = ENOENT;
  } else if (exitCode == 3) {
    failure.error = ENOEXEC;
    // Exit 3 with nothing written still gets a cause in words.
    if (failure.reason.isEmpty()) failure.reason = NoApplicationText();
  }
  return failure;
}

QString NoOpenerText() { return QStringLiteral("ファイルを開くプログラム (xdg-open または gio) が見つかりません"); }

QString NoApplicationText() { return QStringLiteral("この種類のファイルを開くアプリケーションがありません"); }

}  // namespace varnopel
