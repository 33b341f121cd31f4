/*
 * Carries out the desktop services on a freedesktop desktop: documents are opened by starting
 * xdg-open or gio as a child process, the file manager and the desktop portal are asked over the
 * D-Bus session bus, launcher progress goes out as a bus signal, and files are trashed through Qt
 * or gio. openDocument returns as soon as the opener has started. The opener's error output and
 * exit are then watched through connections tied to guard_, and a failing exit within
 * kOpenerVerdictMs goes to lateFailure_. openWithPortal also returns at once, leaving a
 * PortalRequest to wait for the portal's later Response signal. openFailureReason_ is cleared at
 * the start of each openDocument and set only when that call itself fails.
 */
#include "shell/FreedesktopShell.h"

#include <QCoreApplication>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "shell/DesktopApplications.h"
#include "shell/OpenerFailure.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cerrno>
#include <memory>

namespace varnopel {

namespace {

// How long an opener may take to report that it could not open the target.
constexpr int kOpenerVerdictMs = 3000;

// What is kept of the opener's error output: its last line names the cause.
constexpr qsizetype kKeptErrorBytes = 4096;

bool LooksLikeUrl(const QString& target) {
  const QUrl url(target, QUrl::StrictMode);
  return url.isValid() && url.scheme().size() > 1 && !target.startsWith('/');
}

}  // namespace

int FreedesktopShell::openDocument(const QString& target) {
  openFailureReason_.clear();
  // Only local paths are checked for existence here; a URL is left to the opener to judge.
  if (!LooksLikeUrl(target) && !QFileInfo::exists(target)) return ENOENT;
  QString opener = QStandardPaths::findExecutable("xdg-open");
  QStringList arguments{target};
  if (opener.isEmpty()) {
    opener = QStandardPaths::findExecutable("gio");
    // gio needs its subcommand first, so its arguments become {"open", target}; xdg-open takes the
    // target alone.
    arguments.prepend("open");
  }
  if (opener.isEmpty()) {
    openFailureReason_ = NoOpenerText();
    return ENOENT;
  }

  // Parented to the application rather than to this object, so the process outlives the call; it
  // is freed with deleteLater, either when it finishes or when it fails to start.
  auto* process = new QProcess(qApp);
  // Shared pointers let the two lambdas below hold the same timer and buffer.
  const auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  // The opener's error output tells why it failed. Later output (of an
  // application it runs in the foreground, say) is read and dropped, so that
  // nothing piles up and the writer never meets a closed pipe.
  const auto errors = std::make_shared<QByteArray>();
  const auto keep = [process, clock, errors] {
    const QByteArray chunk = process->readAllStandardError();
    // Before the verdict time, at most kKeptErrorBytes in all are kept: with 4000 bytes kept, only
    // the first 96 of the next chunk are added. Later output is still read, but dropped.
    if (clock->elapsed() < kOpenerVerdictMs) errors->append(chunk.left(kKeptErrorBytes - errors->size()));
  };
  // guard_ is the context object, so these connections end when guard_ is destroyed, and the
  // lambdas never run on a destroyed shell.
  QObject::connect(process, &QProcess::readyReadStandardError, &guard_, keep);
  const QString name = QFileInfo(opener).fileName();
  QObject::connect(process, &QProcess::finished, &guard_,
                   [this, process, clock, errors, keep, name, target](int code, QProcess::ExitStatus status) {
                     // Takes any error output still unread at exit, so the judgement sees the
                     // opener's last line.
                     keep();
                     process->deleteLater();
                     const bool crashed = status != QProcess::NormalExit;
                     // Only a crash or a non-zero exit within kOpenerVerdictMs of the start counts
                     // as a failure to open. A later exit, or a failure with no handler set,
                     // reports nothing.
                     if (clock->elapsed() < kOpenerVerdictMs && (crashed || code != 0) && lateFailure_) {
                       const OpenerFailure failure = JudgeOpenerExit(name, crashed, code, *errors, target);
                       lateFailure_(failure.error, target, failure.reason);
                     }
                   });
  // Standard output goes to this program's own; standard error stays on the pipe that keep()
  // reads.
  process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
  process->start(opener, arguments);
  // Blocks for up to kOpenerVerdictMs. A process that never started emits no finished signal, so
  // it is freed here.
  if (!process->waitForStarted(kOpenerVerdictMs)) {
    openFailureReason_ = process->errorString();
    process->deleteLater();
    return ENOENT;
  }
  // 0 says only that the opener started; its failure may still arrive through lateFailure_.
  return 0;
}

int FreedesktopShell::startProgram(const QString& program, const QStringList& arguments) {
  // Accepted when the name is found on PATH or the given path itself is executable; ENOEXEC then
  // means the detached start failed.
  if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()) return ENOENT;
  return QProcess::startDetached(program, arguments) ? 0 : ENOEXEC;
}

bool FreedesktopShell::showItems(const QStringList& paths) {
  QStringList uris;
  for (const QString& p : paths) uris << QUrl::fromLocalFile(p).toString();
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << uris << QString();
  // Blocks for up to five seconds; an error reply or no answer gives false.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void FreedesktopShell::setProgress(ProgressState state, qint64 value, qint64 maximum) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QVariantMap properties;
  properties["progress-visible"] = state != ProgressState::None;
  // A fraction from 0 to 1: value 30 of maximum 120 gives 0.25. A maximum of 0 or less gives 0 and
  // avoids dividing by zero.
  properties["progress"] = maximum > 0 ? double(value) / double(maximum) : 0.0;
  // Launchers have no paused colour; the urgent mark stands for it.
  properties["urgent"] = state == ProgressState::Paused;
  // Sent as a signal naming the application by its desktop entry, so a launcher on the session bus
  // can show it. No reply is awaited.
  QDBusMessage signal = QDBusMessage::createSignal("/com/canonical/unity/launcherentry/varnopel",
                                                   "com.canonical.Unity.LauncherEntry", "Update");
  signal << QString("application://varnopel.desktop") << properties;
  bus.send(signal);
}

// A timeout of 0 keeps the alert until the window is activated.
void FreedesktopShell::alert(QWidget* window) { QApplication::alert(window, 0); }

bool FreedesktopShell::showItemProperties(const QString& path) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItemProperties");
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

namespace {

// Receives the portal's answer to one request, then goes away.
class PortalRequest : public QObject {
  Q_OBJECT
 public:
  // Its caller parents it to guard_, so a request whose answer never comes is freed along with
  // guard_.
  PortalRequest(std::function<void()> failed, QObject* parent) : QObject(parent), failed_(std::move(failed)) {}

 public slots:
  // Reached through the SLOT macro by name, so its name and signature must stay as they are to
  // match the portal's Response signal.
  void Response(uint response, const QVariantMap&) {
    // 0 opened, 1 cancelled by the user, 2 anything else.
    if (response == 2 && failed_) failed_();
    // deleteLater, because the object is still inside its own slot call.
    deleteLater();
  }

 private:
  std::function<void()> failed_;
};

}  // namespace

int FreedesktopShell::openWithPortal(QWidget* window, const QString& path, std::function<void()> failed) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // No bus, or a file that cannot be read, gives ENOSYS: the same number as when no portal
  // answers.
  if (!bus.isConnected()) return ENOSYS;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ENOSYS;

  // The request's object path is known before the call, so the answer
  // cannot arrive before we listen for it.
  static int counter = 0;
  // The counter keeps tokens distinct within this process: "varnopel1", "varnopel2", and so on.
  const QString token = QStringLiteral("varnopel%1").arg(++counter);
  QString sender = bus.baseService().mid(1);
  sender.replace(u'.', u'_');
  // The portal builds the request path from the caller's unique bus name, dropping the leading ':'
  // and turning '.' into '_': ":1.42" gives ".../request/1_42/varnopel3".
  const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
  auto* request = new PortalRequest(std::move(failed), &guard_);
  // Subscribed before OpenFile is called, so a Response sent right after the call already finds a
  // listener.
  bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), requestPath,
              QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), request,
              SLOT(Response(uint, QVariantMap)));

  QString parent;
  // A parent window can be named only under X11, as "x11:" followed by the window id in hex;
  // otherwise the empty string names no parent.
  if (window && QGuiApplication::platformName() == QStringLiteral("xcb"))
    parent = QStringLiteral("x11:") + QString::number(window->winId(), 16);
  QVariantMap options;
  options[QStringLiteral("handle_token")] = token;
  // Asks the portal to show its chooser even when a default application exists.
  options[QStringLiteral("ask")] = true;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
  // The file goes as an open descriptor, not a path; file stays open through the blocking call.
  call << parent << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
  const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // A failed call brings no Response, so the request is freed now instead of waiting under
    // guard_.
    delete request;
    return ENOSYS;
  }
  return 0;
}

QList<DesktopApplication> FreedesktopShell::applicationsFor(const QString& mimeType) {
  return ApplicationsForType(mimeType);
}

QList<DesktopApplication> FreedesktopShell::allApplications() { return AllDesktopApplications(); }

QStringList FreedesktopShell::textEditorCommand(const QString& path) { return TextEditorCommand(path); }

int FreedesktopShell::moveToTrash(const QString& path) {
  // Qt puts the file in a wrong trash when the data folder is missing.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  // Qt's trash first; failing that, gio trash is run and waited for, and its exit code of 0 counts
  // as done.
  if (QFile::moveToTrash(path)) return 0;
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  if (!gio.isEmpty() && QProcess::execute(gio, {QStringLiteral("trash"), path}) == 0) return 0;
  // When both fail, a file still present gives EACCES and a missing one gives ENOENT.
  return QFileInfo::exists(path) ? EACCES : ENOENT;
}

QString FreedesktopShell::specialFolder(SpecialFolder which) {
  switch (which) {
    case SpecialFolder::Desktop: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case SpecialFolder::Programs: return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case SpecialFolder::Startup:
      return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case SpecialFolder::SendTo:
      // The file manager's scripts get the selected files as arguments.
      return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/nautilus/scripts");
  }
  // Reached only for a value that is none of the enum's named ones.
  return {};
}

void FreedesktopShell::markLaunchable(const QString& desktopEntry) {
  // Keeps the existing permission bits and adds execute for the owner.
  QFile::setPermissions(desktopEntry, QFile::permissions(desktopEntry) | QFile::ExeOwner | QFile::ExeUser);
  // GNOME's desktop starts only entries that carry its trusted mark.
  const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
  if (!gio.isEmpty())
    QProcess::execute(
        gio, {QStringLiteral("set"), desktopEntry, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
}

QString FreedesktopShell::programFile() { return QCoreApplication::applicationFilePath(); }

}  // namespace varnopel

#include "FreedesktopShell.moc"
