/*
 * Builds a FileError's message from its kind and path, adding the system's reason after a colon
 * only when errno is nonzero and yields text; the second constructor keeps a caller's ready text
 * instead.
 */
#include "split/FileError.h"

#include "split/SystemErrorText.h"

namespace varnopel {

namespace {

std::string Text(FileError::Kind kind, const std::string& path, int error) {
  const std::string reason = error != 0 ? SystemErrorText(error) : std::string();
  const std::string because = reason.empty() ? std::string() : ": " + reason;
  switch (kind) {
    case FileError::Kind::Create: return "cannot create " + path + because;
    case FileError::Kind::Write: return "cannot write " + path + because;
    case FileError::Kind::Read: return "cannot read " + path + because;
    case FileError::Kind::Temporary: return "cannot write a temporary file in " + path + because;
    // Changed carries no system reason; it leaves the switch for the message below, which omits
    // `because`.
    case FileError::Kind::Changed: break;
  }
  return path + " changed while it was being split";
}

}  // namespace

FileError::FileError(Kind kind, std::string path, int error)
    : std::runtime_error(Text(kind, path, error)), kind_(kind), path_(std::move(path)), error_(error) {}

FileError::FileError(Kind kind, std::string path, int error, const std::string& text)
    : std::runtime_error(text), kind_(kind), path_(std::move(path)), error_(error) {}

}  // namespace varnopel
