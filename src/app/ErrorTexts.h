#pragma once
// The window's words for what the system and the reader report: every box
// that names a failed file gives its reason in Japanese from here.
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/TVarnopelFormPrivate.h"
#include "session/LoadEvents.h"
#include "split/FileError.h"

namespace varnopel {

// An errno value as the user reads it.
inline QString SystemErrorJapanese(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("許可がありません");
    case ENOENT: return QStringLiteral("ファイルが見つかりません");
    case ENOSPC: return QStringLiteral("ディスクの空き容量が不足しています");
    case EDQUOT: return QStringLiteral("ディスクの使用量が上限に達しています");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case EISDIR: return QStringLiteral("ファイルではなくフォルダです");
    case ENOTDIR: return QStringLiteral("パスの途中にフォルダでないものがあります");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます");
    case EIO: return QStringLiteral("ディスクの読み書きでエラーが発生しました");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM: return QStringLiteral("メモリが不足しています");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("ファイルは使用中です");
    case EEXIST: return QStringLiteral("ファイルは既に存在します");
    case ELOOP: return QStringLiteral("シンボリックリンクが循環しています");
    case ENXIO:
    case ENODEV: return QStringLiteral("デバイスが見つかりません");
    case EAGAIN: return QStringLiteral("ファイルが一時的に使えません");
    case ETIMEDOUT: return QStringLiteral("ネットワークの応答がありません");
    case ESTALE: return QStringLiteral("ネットワーク上のファイルが無効になりました");
    case EINVAL: return QStringLiteral("この場所では扱えない操作です");
    default: return QStringLiteral("システムエラー (番号 %1)").arg(error);
  }
}

// The lines a read box adds under the file name: the system's reason, the
// memory a file did not get, or what was wrong with the text.
inline QString ReadFailureReason(const ReadFailure& failure) {
  if (failure.error != 0) return QStringLiteral("\r\n") + SystemErrorJapanese(failure.error);
  if (failure.megabytesNeeded > 0) return OutOfMemoryReason(failure);
  const std::string& reason = failure.reason;
  const auto has = [&reason](const char* part) { return reason.find(part) != std::string::npos; };
  QString text;
  if (has("invalid UTF-8")) {
    text = QStringLiteral("UTF-8 として正しくないバイト列があります");
  } else if (has("changed while it was read")) {
    text = QStringLiteral("読込み中にファイルが変更されました");
  } else if (has("is never closed") || has("inside a quoted field")) {
    const size_t at = reason.find("on line ");
    const QString line = at == std::string::npos ? QString() : QString::number(std::atoll(reason.c_str() + at + 8));
    text = line.isEmpty() ? QStringLiteral("閉じられていない引用符があります")
                          : line + QStringLiteral(" 行目から始まるレコードの引用符が閉じられていません");
  } else if (has("cannot open") || has("cannot read")) {
    // The system's reason was gone by the time it was asked again.
    text = QStringLiteral("読込みの途中でエラーが発生しました");
  } else if (has("code page not supported") || has("cannot decode")) {
    text = QStringLiteral("この文字コードは読めません");
  } else if (!reason.empty()) {
    text = QString::fromStdString(reason);  // rare enough to stay in the reader's words
  }
  return text.isEmpty() ? QString() : QStringLiteral("\r\n") + text;
}

// The window's words for a file that failed; the command line has its own.
inline QString FileErrorText(const FileError& error) {
  const QString path = QFile::decodeName(error.path().c_str());
  const QString reason = error.error() != 0 ? SystemErrorJapanese(error.error()) : QString();
  switch (error.kind()) {
    case FileError::Kind::Create:
      return QStringLiteral("ファイル \"") + path + QStringLiteral("\" を作成できません。") + reason;
    case FileError::Kind::Write:
      return QStringLiteral("ファイル \"") + path + QStringLiteral("\" に書き込めません。") + reason;
    case FileError::Kind::Temporary:
      return QStringLiteral("フォルダ \"") + path + QStringLiteral("\" に一時ファイルを書き込めません。") + reason;
    case FileError::Kind::Read:
      return QStringLiteral("読み込めませんでした\r\n") + path + (reason.isEmpty() ? QString() : "\r\n" + reason);
    case FileError::Kind::Changed: break;
  }
  return QStringLiteral("読み込めませんでした\r\n") + path + QStringLiteral("\r\n分割中に変更されました");
}

}  // namespace varnopel
