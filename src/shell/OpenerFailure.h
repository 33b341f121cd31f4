#pragma once
// How the desktop's opener (xdg-open or gio) failing to open a target reads
// in the "Open Failed" box: a number, and the cause in words.
#include <QByteArray>
#include <QString>

namespace varnopel {

struct OpenerFailure {
  int error = 0;   // errno value for the box's first line
  QString reason;  // the cause; empty when the number's text says it
};

// The opener named `opener` (its file name) exited with `exitCode`, or
// crashed, having written `standardError`. The reason is the opener's own
// last line, without its name and the target it repeats.
OpenerFailure JudgeOpenerExit(const QString& opener, bool crashed, int exitCode, const QByteArray& standardError,
                              const QString& target);

// Neither xdg-open nor gio is installed.
QString NoOpenerText();
// The opener found nothing that opens this kind of file, and said no more.
QString NoApplicationText();

}  // namespace varnopel
