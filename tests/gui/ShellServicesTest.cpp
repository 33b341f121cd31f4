// The desktop actions with their failure boxes, desktop entries (reading,
// Exec quoting and expansion, links) and the installed applications.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include "FakeShellServices.h"
#include "ScriptedDialogs.h"
#include "shell/DesktopApplications.h"
#include "shell/DesktopEntry.h"
#include "shell/FreedesktopShell.h"
#include "shell/OpenerFailure.h"
#include "shell/ShellCommands.h"
#include "split/SystemErrorText.h"

using namespace varnopel;
using varnopel::test::FakeShellServices;
using varnopel::test::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

namespace {

// Creates any missing parent folders first, so a path deep inside the temporary folder can be
// written in one call. WriteOnly truncates an existing file, so writing twice to the same path
// replaces it. If the file cannot be opened, qFatal stops the whole test run rather than letting
// the following checks run without the file.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(bytes);
}

}  // namespace

// QTest runs the private slots as test functions in the order they are declared, all on one
// object.
class ShellServicesTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole object and is removed when the object is destroyed, so files
  // written by one slot are still there for the later slots.
  QTemporaryDir temp_;

 private slots:
  // The expected box has three lines joined by CRLF: "Open Failed" with the error number (ENOENT
  // is written out as 2 here), the system's text for that number, and the target.
  void openFailureNamesErrorAndTarget() {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    FakeShellServices shell;
    shell.openResult = ENOENT;
    ShellOpen(shell, dialogs, QStringLiteral("/no/such file"));
    const QString expected = QStringLiteral("Open Failed 2\r\n") + QString::fromStdString(SystemErrorText(ENOENT)) +
                             QStringLiteral("\r\n/no/such file");
    QCOMPARE(dialogs->texts(Kind::Information), QStringList{expected});
    // If the system text were empty, the comparison above would pass without checking it.
    QVERIFY(!SystemErrorText(ENOENT).empty());

    // The opener's verdict a moment later gets the same box.
    shell.openResult = 0;
    // A start result of 0 makes the open itself succeed, so the only box counted next is the one
    // for the later failure (ENOEXEC, written out as 8).
    ShellOpen(shell, dialogs, QStringLiteral("/doc.odt"));
    shell.failLater(ENOEXEC, QStringLiteral("/doc.odt"));
    QCOMPARE(dialogs->texts(Kind::Information).size(), 2);
    QVERIFY(dialogs->texts(Kind::Information)[1].startsWith(QStringLiteral("Open Failed 8\r\n")));
    // ...but not once the window and its boxes are gone.
    dialogs.reset();
    // The test's pointer to the dialogs was released just before this call, so no box can be
    // counted here. The test only requires that this late report returns without crashing.
    shell.failLater(ENOEXEC, QStringLiteral("/doc.odt"));
  }

  // Where the opener names the cause, the box gives it instead of the
  // number's text, at once or a moment later.
  void openFailureGivesTheCause() {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    FakeShellServices shell;
    shell.openResult = ENOENT;
    // The reason is given together with the immediate failure. The box shows it on its middle line
    // instead of ENOENT's system text.
    shell.openReason = NoOpenerText();
    ShellOpen(shell, dialogs, QStringLiteral("https://example.org/"));
    shell.openResult = 0;
    ShellOpen(shell, dialogs, QStringLiteral("/doc/varnopel.html"));
    // The reason comes with the later report, and the box shows it together with EIO's number (5).
    shell.failLater(EIO, QStringLiteral("/doc/varnopel.html"), QStringLiteral("No application for text/html"));
    QCOMPARE(
        dialogs->texts(Kind::Information),
        QStringList({QStringLiteral("Open Failed 2\r\n") + NoOpenerText() + QStringLiteral("\r\nhttps://example.org/"),
                     QStringLiteral("Open Failed 5\r\nNo application for text/html\r\n/doc/varnopel.html")}));
  }

  // Each row gives what the opener left behind (its name, whether it crashed, its exit code and
  // its standard error) and the expected error number and reason.
  void openerExitJudged_data() {
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // gio's message repeats the target as a percent-encoded file URI ("a%20b" for "a b"). The
    // expected reason has the "gio: URI: " prefix removed, and the curly quotes survive because
    // the standard error is read as UTF-8.
    QTest::newRow("gio, no application: it repeats the file's URI")
        << "gio" << false << 2
        << QByteArray(
               "gio: file:///tmp/a%20b.html: Failed to find default application for content type "
               "\xe2\x80\x98text/html\xe2\x80\x99\n")
        << "/tmp/a b.html" << EIO
        << QString::fromUtf8("Failed to find default application for content type ‘text/html’");
    QTest::newRow("gio, a web address") << "gio" << false << 2
                                        << QByteArray("gio: https://example.org/: Operation not supported\n")
                                        << "https://example.org/" << EIO << "Operation not supported";
    // xdg-open's own "xdg-open: " prefix is removed. In these rows exit code 3 maps to ENOEXEC.
    QTest::newRow("xdg-open names the cause")
        << "xdg-open" << false << 3 << QByteArray("xdg-open: no method available for opening '/d/a.odt'\n")
        << "/d/a.odt" << ENOEXEC << "no method available for opening '/d/a.odt'";
    // With no standard error to quote, exit code 3 still gets a reason: NoApplicationText.
    QTest::newRow("xdg-open silent, nothing to open it")
        << "xdg-open" << false << 3 << QByteArray() << "/d/a.odt" << ENOEXEC << NoApplicationText();
    // The warning line is ignored. The reason is the last line that is not blank, with its
    // trailing spaces trimmed, and exit code 4 maps to EIO.
    QTest::newRow("last line of several, blank lines after it")
        << "xdg-open" << false << 4 << QByteArray("warning: something\nthe tool failed  \n\n  \n") << "/d/a.odt" << EIO
        << "the tool failed";
    // Exit code 2 maps to ENOENT with an empty reason, so the box falls back to that number's
    // system text.
    QTest::newRow("xdg-open silent, file gone: the number says it")
        << "xdg-open" << false << 2 << QByteArray() << "/d/a.odt" << ENOENT << "";
    // A crash gives EIO with no reason, whatever the exit code.
    QTest::newRow("crashed") << "xdg-open" << true << 0 << QByteArray() << "/d/a.odt" << EIO << "";
  }

  void openerExitJudged() {
    QFETCH(QString, opener);
    QFETCH(bool, crashed);
    QFETCH(int, code);
    QFETCH(QByteArray, standardError);
    QFETCH(QString, target);
    QFETCH(int, error);
    QFETCH(QString, reason);
    const OpenerFailure failure = JudgeOpenerExit(opener, crashed, code, standardError, target);
    QCOMPARE(failure.error, error);
    QCOMPARE(failure.reason, reason);
  }

  // With no opener on the path nothing is started, and the box says so.
  void productionOpenWithoutOpenerSaysSo() {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", temp_.path().toLocal8Bit());
    FreedesktopShell shell;
    const QString file = temp_.filePath(QStringLiteral("page.html"));
    Write(file, "<p>x</p>");
    const int error = shell.openDocument(file);
    // PATH is restored before the checks, because a failing QCOMPARE returns from the slot and
    // would otherwise leave the variable changed for the later slots.
    qputenv("PATH", path);
    QCOMPARE(error, ENOENT);
    QCOMPARE(shell.openFailureReason(), NoOpenerText());
    // A missing file needs no more words than its number.
    QCOMPARE(shell.openDocument(temp_.filePath(QStringLiteral("missing.html"))), ENOENT);
    QVERIFY(shell.openFailureReason().isEmpty());
  }

  // The arguments are joined with single spaces and are not quoted, so "a b" and "c" read as "a b
  // c". Here the dialogs are passed by reference, not through a shared pointer.
  void openByFailureAndUnknownErrorText() {
    ScriptedDialogs dialogs;
    FakeShellServices shell;
    shell.startResult = 99999;  // no text for it: an empty line stays
    ShellOpenWith(shell, dialogs, QStringLiteral("/bin/tool"), {QStringLiteral("a b"), QStringLiteral("c")});
    QCOMPARE(dialogs.texts(Kind::Information),
             QStringList{QStringLiteral("OpenBy Failed 99999\r\n\r\n/bin/tool\r\na b c")});
  }

  // This uses the real shell with the real PATH. The check does not depend on an opener being
  // installed.
  void productionOpenOfMissingPathFailsAtOnce() {
    // Fails before any opener is started.
    FreedesktopShell shell;
    QCOMPARE(shell.openDocument(temp_.filePath(QStringLiteral("missing.txt"))), ENOENT);
  }

  // With the fake's default result the items are shown, and nothing falls through to opening. Once
  // showing fails, the parent folder of the file is opened instead.
  void fileManagerFallbacks() {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    FakeShellServices shell;
    ShowInFileManager(shell, dialogs, QStringLiteral("/data/out/list-1.txt"));
    QVERIFY(shell.opened.isEmpty());
    shell.showItemsResult = false;
    ShowInFileManager(shell, dialogs, QStringLiteral("/data/out/list-1.txt"));
    QCOMPARE(shell.opened, QStringList{QStringLiteral("/data/out")});
  }

  // A slash is appended only where the path lacks one, so the Desktop path ends in exactly one
  // slash.
  void specialFolderEndsInSlash() {
    FakeShellServices shell;
    shell.folders[SpecialFolder::SendTo] = QStringLiteral("/home/u/.local/share/nautilus/scripts");
    shell.folders[SpecialFolder::Desktop] = QStringLiteral("/home/u/Desktop/");
    QCOMPARE(SpecialFolderPath(shell, SpecialFolder::SendTo), QStringLiteral("/home/u/.local/share/nautilus/scripts/"));
    QCOMPARE(SpecialFolderPath(shell, SpecialFolder::Desktop), QStringLiteral("/home/u/Desktop/"));
  }

  // Each row holds characters that the Exec quoting or the value escaping must protect: blanks,
  // quotes, dollar, backquote, backslash, a percent that must not be read as the %f field code,
  // and non-ASCII text.
  void execQuotingRoundTrips_data() {
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain") << "/usr/bin/varnopel";
    QTest::newRow("blanks") << "/home/u/My Files/a b.txt";
    QTest::newRow("quotes") << "/tmp/say \"hi\".txt";
    QTest::newRow("dollar and backquote") << "/tmp/$HOME/`id`";
    QTest::newRow("backslash") << "/tmp/a\\b";
    QTest::newRow("percent") << "/tmp/100%f";
    QTest::newRow("japanese") << "/tmp/分割 済み.txt";
  }

  void execQuotingRoundTrips() {
    QFETCH(QString, argument);
    // Through the file: quoted, escaped as a value, read back, expanded.
    const QString path = temp_.filePath(QStringLiteral("q.desktop"));
    // The argument goes through two layers: it is quoted for Exec and then escaped as a desktop
    // entry value. Reading the file undoes the value escaping and ExpandExec undoes the quoting.
    // The trailing " %F" makes the second word "/x".
    Write(path, "[Desktop Entry]\nType=Application\nExec=" + EscapeDesktopValue(QuoteExecArgument(argument)).toUtf8() +
                    " %F\n");
    DesktopEntry entry;
    QVERIFY(ReadDesktopEntry(path, entry));
    QCOMPARE(ExpandExec(entry.value(QStringLiteral("Exec")), QStringLiteral("/x")),
             (QStringList{argument, QStringLiteral("/x")}));
  }

  // The file is passed as one argument even though it contains a blank.
  void expandExec_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("file code") << "gedit --new-window %F" << QStringList{"gedit", "--new-window", "/d/a b.txt"};
    // %u gives a file URI, with the blank encoded as %20.
    QTest::newRow("url code") << "app %u" << QStringList{"app", "file:///d/a%20b.txt"};
    QTest::newRow("no code: file appended") << "kwrite" << QStringList{"kwrite", "/d/a b.txt"};
    // Field codes other than %f, %F, %u and %U are dropped and produce no argument.
    QTest::newRow("other codes vanish") << "app %i %c %f" << QStringList{"app", "/d/a b.txt"};
    QTest::newRow("quoted program") << "\"/opt/My App/run\" %f" << QStringList{"/opt/My App/run", "/d/a b.txt"};
    // An empty Exec gives no words at all; the file is not appended to nothing.
    QTest::newRow("empty") << "" << QStringList{};
  }

  void expandExec() {
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    QCOMPARE(ExpandExec(exec, QStringLiteral("/d/a b.txt")), expected);
  }

  // For an application entry, the result is the program, which is the first Exec word with its
  // quotes removed.
  void resolveShortcut() {
    const QString app = temp_.filePath(QStringLiteral("app.desktop"));
    Write(app, "[Desktop Entry]\nType=Application\nExec=\"/opt/x y/bin\" --flag %f\n");
    QCOMPARE(ResolveShortcut(app), QStringLiteral("/opt/x y/bin"));
    const QString link = temp_.filePath(QStringLiteral("folder.Desktop"));
    // Only the URL in the [Desktop Entry] group counts, not the one in [Other]. The ".Desktop"
    // spelling is still taken as an entry, and the file URL becomes a local path with %20 decoded.
    Write(link, "[Other]\nURL=file:///nowhere\n[Desktop Entry]\nType=Link\nURL=file:///srv/share%20d\n");
    QCOMPARE(ResolveShortcut(link), QStringLiteral("/srv/share d"));
    const QString broken = temp_.filePath(QStringLiteral("broken.desktop"));
    Write(broken, "not an entry\n");
    // A file that fails to parse as an entry, a symbolic link and an ordinary file follow. Only
    // the link changes: it resolves to its target, while the other two are returned as given.
    QCOMPARE(ResolveShortcut(broken), broken);
    const QString symlink = temp_.filePath(QStringLiteral("to-bin"));
    QVERIFY(QFile::link(QStringLiteral("/usr/bin"), symlink));
    QCOMPARE(ResolveShortcut(symlink), QStringLiteral("/usr/bin"));
    QCOMPARE(ResolveShortcut(QStringLiteral("/etc/hostname")), QStringLiteral("/etc/hostname"));
  }

  void installedApplications() {
    // The type database is read once, from the real data folders, before
    // they are pointed at the test's own.
    QVERIFY(QMimeDatabase().mimeTypeForName(QStringLiteral("text/csv")).inherits(QStringLiteral("text/plain")));
    const QString data = temp_.filePath(QStringLiteral("data"));
    const QString config = temp_.filePath(QStringLiteral("config"));
    // These variables are not restored, so they stay pointed at the test's folders for the rest of
    // the process. The "system" and "etc" folders are never created, so only the entries written
    // below are found.
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", temp_.filePath(QStringLiteral("system")).toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CONFIG_DIRS", temp_.filePath(QStringLiteral("etc")).toUtf8());
    auto entry = [&](const QString& id, const QByteArray& body) {
      Write(data + QStringLiteral("/applications/") + id, "[Desktop Entry]\nType=Application\n" + body);
    };
    entry(QStringLiteral("alpha.desktop"), "Name=Alpha\nExec=alpha %f\nMimeType=text/plain;\n");
    entry(QStringLiteral("zed.desktop"), "Name=Zed\nName[ja]=ゼッド\nExec=zed %F\nMimeType=text/plain;image/png;\n");
    entry(QStringLiteral("hidden.desktop"), "Name=Hidden\nExec=h\nNoDisplay=true\nMimeType=text/plain;\n");
    entry(QStringLiteral("paint.desktop"), "Name=Paint\nExec=paint\nMimeType=image/png;\n");
    // This makes Zed the default only for text/plain.
    Write(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\ntext/plain=zed.desktop;\n");

    auto ids = [](const QList<DesktopApplication>& apps) {
      QStringList result;
      for (const DesktopApplication& a : apps) result << a.id;
      return result;
    };
    // The default first; a CSV file is plain text too.
    QCOMPARE(ids(ApplicationsForType(QStringLiteral("text/plain"))), (QStringList{"zed.desktop", "alpha.desktop"}));
    // No entry lists text/csv. Alpha and Zed match through text/csv inheriting from text/plain,
    // and Zed is not put first because the default was set only for text/plain.
    QCOMPARE(ids(ApplicationsForType(QStringLiteral("text/csv"))), (QStringList{"alpha.desktop", "zed.desktop"}));
    // The full list leaves out Hidden and is ordered by id, so Paint comes between Alpha and Zed.
    QCOMPARE(ids(AllDesktopApplications()), (QStringList{"alpha.desktop", "paint.desktop", "zed.desktop"}));
    // The editor is the text/plain default, Zed. Its "zed %F" is expanded with the file.
    QCOMPARE(TextEditorCommand(QStringLiteral("/d/n.txt")), (QStringList{"zed", "/d/n.txt"}));
  }
};

// The .moc include is needed because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(ShellServicesTest)
#include "ShellServicesTest.moc"
