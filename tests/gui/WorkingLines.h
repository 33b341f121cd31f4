#pragma once
// The window's working list as text, whether it is held in memory or read
// from the input files.
#include <QStringList>

#include "app/TVarnopelForm.h"

namespace varnopel::test {

inline QStringList WorkingLines(const TVarnopelForm& form) {
  QStringList lines;
  form.session().forEachLine(
      [&](std::string_view line) { lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())); });
  return lines;
}

}  // namespace varnopel::test
