#pragma once
#include <QPointer>
#include <QWidget>

namespace varnopel {

class TVarnopelForm;

// Marks a long operation for as long as it lives: close requests and drops
// are refused, and the status bar shows the operation's progress. The busy
// state disables the button that started it, which sends the focus on to
// the next control; the outermost scope gives it back at the end.
class OperationScope {
 public:
  explicit OperationScope(TVarnopelForm& form);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  TVarnopelForm& form_;
  QPointer<QWidget> focus_;
};

}  // namespace varnopel
