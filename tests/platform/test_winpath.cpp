// Windows path rules and the drive map: pure text, no file system.

#include "platform/path_map.h"
#include "platform/winpath.h"

#include <QtTest>

#include <map>

using namespace zaruza::platform;

namespace {

// Goes through UTF-8 in both directions. QString cannot carry arbitrary bytes unchanged, which is
// why the tests with NUL or non-UTF-8 input use QByteArray columns instead of these helpers.
std::string s(const QString& q) { return q.toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

winpath::Lookup lookupOf(std::map<std::string, std::string> vars)
{
    // Scans linearly instead of calling find(), because the map orders its keys by exact bytes:
    // find("programfiles") would miss "ProgramFiles". Names differing just in case would resolve
    // to the one that sorts first.
    return [vars](const std::string& name) -> std::optional<std::string> {
        for (const auto& [k, v] : vars)
            if (winpath::equalsIgnoreCase(k, name))
                return v;
        // Nothing found is reported as nullopt, not as an empty string, so an unset variable
        // differs from one set to empty. The "%NOPE%" rows need that difference to keep their
        // text.
        return std::nullopt;
    };
}

}  // namespace

// Qt Test runs a slot once for each row its "_data" partner adds, and QFETCH reads the columns by
// name. The column names and types must therefore match between the two.
class TestWinpath : public QObject {
    Q_OBJECT
private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Traced: slashes become backslashes, the doubled one collapses, "." is dropped, ".."
        // cancels "bin", and the trailing separator goes, which leaves C:\Games\Witcher\x64.
        QTest::newRow("slashes, dots, trailing") << "C:/Games//Witcher/./bin/../x64/"
                                                 << "C:\\Games\\Witcher\\x64";
        QTest::newRow("doubled backslash") << "D:\\\\SteamLibrary"
                                           << "D:\\SteamLibrary";
        // Two leading backslashes introduce a server and share, so they must survive, while the
        // same pair further along the path collapses to one.
        QTest::newRow("network prefix stays") << "\\\\server\\share\\\\a//b"
                                              << "\\\\server\\share\\a\\b";
        // Without its separator "C:" would mean the current folder of that drive, so the trailing
        // backslash is dropped from folders but not from a root.
        QTest::newRow("drive root keeps its separator") << "C:\\"
                                                        << "C:\\";
        // The first ".." removes "a". The second has nothing left to remove and vanishes, since a
        // root has no parent.
        QTest::newRow("nothing above the root") << "C:\\a\\..\\..\\b"
                                                << "C:\\b";
        // Same steps without a root: the first ".." cancels "a", but the second must stay because
        // the parent of a relative path is not known here.
        QTest::newRow("relative keeps leading ..") << "a\\..\\..\\b"
                                                   << "..\\b";
        QTest::newRow("empty") << ""
                               << ".";
        QTest::newRow("case unchanged") << "C:\\Program Files (x86)\\Steam\\"
                                        << "C:\\Program Files (x86)\\Steam";
        // Only the separators change. The letter case of drive and folders is left as written;
        // folding it is the job of comparisonKey.
        QTest::newRow("lower forward form") << "c:/program files (x86)/steam"
                                            << "c:\\program files (x86)\\steam";
    }
    void normalize()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(q(winpath::normalize(s(in))), out);
    }

    void join_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "C:\\Windows"
                               << "Temp"
                               << "C:\\Windows\\Temp";
        QTest::newRow("left ends in backslash") << "C:\\Users\\me\\AppData\\Local\\"
                                                << "Temp"
                                                << "C:\\Users\\me\\AppData\\Local\\Temp";
        // join works on text and does not normalise: a slash at the end of the left side already
        // counts as a separator and is kept as it is.
        QTest::newRow("left ends in slash") << "C:\\a/"
                                            << "b"
                                            << "C:\\a/b";
        QTest::newRow("after drive root") << "C:\\"
                                          << "game.exe"
                                          << "C:\\game.exe";
        // No separator is put in front when the left side is empty, since "\Temp" would be a
        // rooted path and no longer a relative one.
        QTest::newRow("empty left") << ""
                                    << "Temp"
                                    << "Temp";
        // A right side that starts with a backslash replaces the folders but has no drive of its
        // own, so "C:" is taken from the left.
        QTest::newRow("rooted right keeps drive") << "C:\\a"
                                                  << "\\b"
                                                  << "C:\\b";
        QTest::newRow("other drive replaces") << "C:\\a"
                                              << "D:\\b"
                                              << "D:\\b";
        // No backslash is inserted after a bare drive: "C:x" is relative to the current folder on
        // C, while "C:\x" would name the root.
        QTest::newRow("drive relative") << "C:"
                                        << "x"
                                        << "C:x";
    }
    void join()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, out);
        QCOMPARE(q(winpath::join(s(left), s(right))), out);
    }

    // The many-part form must give the same text as joining step by step: one separator between
    // parts, and none doubled after a left side that already ends in one.
    void joinMany()
    {
        QCOMPARE(
            q(winpath::join("C:\\Users\\me\\AppData\\Local\\", "Google", "Chrome", "User Data", "Default", "Cache")),
            QString("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"));
        QCOMPARE(q(winpath::joinPlain("", "Temp")), QString("Temp"));
        QCOMPARE(q(winpath::joinPlain("C:\\x\\", "Temp")), QString("C:\\x\\Temp"));
    }

    // A listed name goes onto its folder only when it is one path component: a separator or
    // a dot-only name would let the joined path climb out of the folder once it is resolved.
    void joinComponent_data()
    {
        QTest::addColumn<QByteArray>("name");  // "@" stands for a NUL byte
        QTest::addColumn<QByteArray>("joined");  // empty: refused
        const QByteArray none;
        QTest::newRow("plain") << QByteArray("notes.txt") << QByteArray("C:\\T\\notes.txt");
        // Dots are refused just when they make up the whole name. Inside or at the end of a longer
        // name they pass unchanged.
        QTest::newRow("blanks and dots inside") << QByteArray("my .. file.") << QByteArray("C:\\T\\my .. file.");
        QTest::newRow("dot-first name") << QByteArray(".cache") << QByteArray("C:\\T\\.cache");
        // Names are handled as bytes, so a sequence that is no valid UTF-8 is joined unchanged
        // rather than refused or replaced.
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << QByteArray("C:\\T\\\xff\xfe");
        // Joined to C:\T and resolved, this name would cancel "x" and then "T" and end in
        // C:\Documents.
        QTest::newRow("backslash climbing") << QByteArray("x\\..\\..\\Documents") << none;
        QTest::newRow("slash") << QByteArray("x/../y") << none;
        QTest::newRow("dot") << QByteArray(".") << none;
        QTest::newRow("dot dot") << QByteArray("..") << none;
        QTest::newRow("empty") << QByteArray("") << none;
        QTest::newRow("NUL") << QByteArray("a@b") << none;
        // These characters are reserved in Windows file names. Each gets its own row, named after
        // the character, so a failure shows which one slipped through.
        for (const char c : {'<', '>', ':', '"', '|', '?', '*'})
            QTest::addRow("holds %c", c) << (QByteArray("a") + c + "b") << none;
    }
    void joinComponent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, joined);
        name.replace('@', '\0');
        // The size is passed explicitly because a string built from the bare pointer would stop at
        // the NUL: "a", NUL, "b" would turn into the valid name "a" and the row would test
        // nothing.
        const std::string raw(name.constData(), std::size_t(name.size()));
        const auto out = winpath::joinComponent("C:\\T", raw);
        // isComponent and joinComponent must agree: a name the first accepts is joined by the
        // second, and a name it rejects yields no path.
        QCOMPARE(winpath::isComponent(raw), !joined.isEmpty());
        if (joined.isEmpty())
            QVERIFY(!out);
        else
            QCOMPARE(QByteArray::fromStdString(out.value_or("<refused>")), joined);
    }

    void absolute_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("out");
        QTest::newRow("relative") << "games\\x.exe"
                                  << "C:\\Users\\me"
                                  << "C:\\Users\\me\\games\\x.exe";
        // A rooted path takes the drive of the working folder and drops its folders: "\x" seen
        // from D:\work is D:\x, not D:\work\x.
        QTest::newRow("rooted takes cwd drive") << "\\x"
                                                << "D:\\work"
                                                << "D:\\x";
        QTest::newRow("absolute normalised") << "C:/a/../b/"
                                             << "D:\\work"
                                             << "C:\\b";
        // The path is joined first and resolved afterwards: C:\Users\me\..\y loses "me" and
        // becomes C:\Users\y.
        QTest::newRow("dot dot out of cwd") << "..\\y"
                                            << "C:\\Users\\me"
                                            << "C:\\Users\\y";
    }
    void absolute()
    {
        QFETCH(QString, in);
        QFETCH(QString, cwd);
        QFETCH(QString, out);
        QCOMPARE(q(winpath::absolute(s(in), s(cwd))), out);
    }

    void parts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("stem");
        // Just the last extension is cut from the stem, so "My.Game.exe" gives "My.Game" and not
        // "My".
        QTest::newRow("dotted name") << "C:\\Games\\My.Game.exe"
                                     << "My.Game.exe"
                                     << "C:\\Games"
                                     << "My.Game";
        // The folder of a file directly below the root is "C:\" with its separator, for the same
        // reason normalize keeps it.
        QTest::newRow("below root") << "C:\\a.exe"
                                    << "a.exe"
                                    << "C:\\"
                                    << "a";
        // Both kinds of separator split a path, and the folder part keeps the kind it was written
        // with.
        QTest::newRow("forward slash") << "C:/x/Hollow Knight.exe"
                                       << "Hollow Knight.exe"
                                       << "C:/x"
                                       << "Hollow Knight";
        // A dot at the start of a name does not begin an extension; otherwise the stem of
        // ".profile" would be empty.
        QTest::newRow("dot file") << "C:\\u\\.profile"
                                  << ".profile"
                                  << "C:\\u"
                                  << ".profile";
        QTest::newRow("bare") << "spotify.exe"
                              << "spotify.exe"
                              << ""
                              << "spotify";
    }
    void parts()
    {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QFETCH(QString, dir);
        QFETCH(QString, stem);
        QCOMPARE(q(winpath::fileName(s(path))), file);
        QCOMPARE(q(winpath::dirName(s(path))), dir);
        QCOMPARE(q(winpath::stem(s(path))), stem);
    }

    // For a network path the root is server plus share. A rooted path without a drive has "\" as
    // its root, and a relative one has none, shown by the empty result.
    void driveRoot()
    {
        QCOMPARE(q(winpath::driveRoot("C:\\Users\\me")), QString("C:\\"));
        QCOMPARE(q(winpath::driveRoot("\\\\srv\\share\\x")), QString("\\\\srv\\share\\"));
        QCOMPARE(q(winpath::driveRoot("Users\\me")), QString(""));
        QCOMPARE(q(winpath::driveRoot("\\Users")), QString("\\"));
    }

    void foldCase()
    {
        // Letters beyond ASCII must fold too, here Latin, Greek and Cyrillic ones; a byte-wise
        // tolower would leave them unchanged.
        QCOMPARE(q(winpath::foldCase("STEAM.EXE Ä Ω Ж Ł")), QString::fromUtf8("steam.exe ä ω ж ł"));
        QVERIFY(winpath::equalsIgnoreCase("ProgramFiles(x86)", "PROGRAMFILES(X86)"));
        QVERIFY(!winpath::equalsIgnoreCase("abc", "abd"));
        // The key combines normalising and folding, so two spellings of one path compare equal as
        // plain strings.
        QCOMPARE(q(winpath::comparisonKey("C:/Games/./X.EXE")), QString("c:\\games\\x.exe"));
    }

    void expandFull_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("percent") << "%ProgramFiles%\\Game"
                                 << "C:\\Program Files\\Game";
        QTest::newRow("percent any case") << "%programfiles%"
                                          << "C:\\Program Files";
        QTest::newRow("name with parentheses") << "%ProgramFiles(x86)%\\Steam"
                                               << "C:\\Program Files (x86)\\Steam";
        // Unset names are left as written instead of becoming empty; an empty value would turn
        // this into the rooted path "\Game".
        QTest::newRow("unset stays") << "%NOPE%\\Game"
                                     << "%NOPE%\\Game";
        // A percent sign without a partner is ordinary text, so the rest of the string is not
        // swallowed as a name.
        QTest::newRow("unclosed percent") << "50%off"
                                          << "50%off";
        QTest::newRow("double percent") << "100%%"
                                        << "100%";
        QTest::newRow("dollar") << "$ProgramFiles\\Game"
                                << "C:\\Program Files\\Game";
        // The name ends at the first blank, so "home" is looked up and " x" is copied. The lookup
        // ignores case and finds HOME.
        QTest::newRow("dollar name stops at blank") << "$home x"
                                                    << "C:\\Users\\me x";
        QTest::newRow("braces") << "${HOME}\\x"
                                << "C:\\Users\\me\\x";
        QTest::newRow("braces unset") << "${NOPE}"
                                      << "${NOPE}";
        QTest::newRow("braces unclosed") << "${HOME"
                                         << "${HOME";
        QTest::newRow("dollar unset") << "$NOPE/x"
                                      << "$NOPE/x";
        // The pair yields one literal dollar and scanning goes on behind it, so "HOME" is plain
        // text here and is not looked up.
        QTest::newRow("double dollar") << "$$HOME"
                                       << "$HOME";
        // Text in single quotes is copied with its quotes and without expansion; the same variable
        // outside them is replaced.
        QTest::newRow("quoted") << "'%HOME%' %HOME%"
                                << "'%HOME%' C:\\Users\\me";
        // A quote that is never closed protects everything up to the end of the text.
        QTest::newRow("unclosed quote") << "x'%HOME%"
                                        << "x'%HOME%";
    }
    void expandFull()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        const auto env = lookupOf({{"ProgramFiles", "C:\\Program Files"},
                                   {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
                                   {"HOME", "C:\\Users\\me"}});
        QCOMPARE(q(winpath::expandFull(s(in), env)), out);
    }

    void expandPercentOnly()
    {
        const auto env = lookupOf({{"ProgramFiles(x86)", "C:\\Program Files (x86)"}, {"X", "y"}});
        QCOMPARE(q(winpath::expandPercent("%ProgramFiles(x86)%\\Steam", env)),
                 QString("C:\\Program Files (x86)\\Steam"));
        // In this form the dollar sign and single quotes mean nothing: "$X" stays although X is
        // set, and '%X%' becomes 'y'. expandFull would leave the quoted part alone.
        QCOMPARE(q(winpath::expandPercent("$X '%X%'", env)), QString("$X 'y'"));
    }

    void matchPattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("manifest") << "appmanifest_1245620.acf"
                                  << "appmanifest_*.acf" << true;
        QTest::newRow("manifest capitals") << "APPMANIFEST_1.ACF"
                                           << "appmanifest_*.acf" << true;
        QTest::newRow("star may be empty") << "appmanifest_.acf"
                                           << "appmanifest_*.acf" << true;
        // The pattern has to cover the whole name; a match at its start is not enough, so a backup
        // copy of a manifest is not picked up.
        QTest::newRow("extension must end") << "appmanifest_1.acf.bak"
                                            << "appmanifest_*.acf" << false;
        QTest::newRow("item") << "4C1F.item"
                              << "*.item" << true;
        QTest::newRow("item capitals") << "X.ITEM"
                                       << "*.item" << true;
        QTest::newRow("no dot") << "item"
                                << "*.item" << false;
        QTest::newRow("question mark") << "abc"
                                       << "a?c" << true;
        QTest::newRow("question mark needs one") << "ac"
                                                 << "a?c" << false;
        QTest::newRow("set") << "b1"
                             << "[ab][0-9]" << true;
        QTest::newRow("negated set") << "c1"
                                     << "[!ab]1" << true;
        // The first star takes "a" and the second "b". Each dot in a pattern is literal, which is
        // also why "item" does not match "*.item".
        QTest::newRow("two stars") << "a.b.c"
                                   << "*.*.c" << true;
        QTest::newRow("non-ASCII case") << "ÄPFEL.item"
                                        << "äpfel.*" << true;
    }
    void matchPattern()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(winpath::matchPattern(s(name), s(pattern)), match);
    }

    void quoteArgument()
    {
        // Text without blanks stays bare.
        QCOMPARE(q(winpath::quoteArgument("/select,")), QString("/select,"));
        QCOMPARE(q(winpath::quoteArgument("C:\\Program Files\\x.exe")), QString("\"C:\\Program Files\\x.exe\""));
        // An empty argument needs the pair of quotes, or it would disappear from the command line
        // and shift those after it.
        QCOMPARE(q(winpath::quoteArgument("")), QString("\"\""));
        // An inner quote is escaped with a backslash. Having no blank, the argument gets no
        // surrounding quotes.
        QCOMPARE(q(winpath::quoteArgument("a\"b")), QString("a\\\"b"));
        // The last backslash is doubled because a single one in front of the closing quote would
        // escape it, and the argument would run on into the next.
        QCOMPARE(q(winpath::quoteArgument("C:\\dir with blank\\")), QString("\"C:\\dir with blank\\\\\""));
    }

    void pathMap()
    {
        const PathMap host = PathMap::hostDefault();
        // The default map puts drive C at the host root. Here and below, value_or("?") makes a
        // refusal show up as a text mismatch in the report.
        QCOMPARE(q(host.toHost("C:\\Users\\me").value_or("?")), QString("/Users/me"));
        QCOMPARE(q(host.toHost("c:/").value_or("?")), QString("/"));
        // A rooted path without a drive is taken to be on C.
        QCOMPARE(q(host.toHost("\\tmp").value_or("?")), QString("/tmp"));
        QVERIFY(!host.toHost("D:\\x"));
        QVERIFY(!host.toHost("relative\\x"));
        QVERIFY(!host.toHost("\\\\server\\share\\x"));
        QCOMPARE(q(host.fromHost("/usr/bin/bash").value_or("?")), QString("C:\\usr\\bin\\bash"));

        const PathMap sim = PathMap::simulated("/tmp/sim/");
        QCOMPARE(q(sim.toHost("C:\\Games\\a.exe").value_or("?")), QString("/tmp/sim/C/Games/a.exe"));
        // Climbing is cut off at the drive's root before the host folder is put in front, so the
        // result stays below /tmp/sim/C instead of reaching the host's own /etc.
        QCOMPARE(q(sim.toHost("C:\\..\\..\\etc\\passwd").value_or("?")), QString("/tmp/sim/C/etc/passwd"));
        QCOMPARE(q(sim.toHost("z:\\usr\\bin").value_or("?")), QString("/usr/bin"));
        QCOMPARE(q(sim.fromHost("/tmp/sim/C/Games/a.exe").value_or("?")), QString("C:\\Games\\a.exe"));
        QCOMPARE(q(sim.fromHost("/tmp/sim/C").value_or("?")), QString("C:\\"));
        // Folders are compared by whole components: "/tmp/simulated" begins with the text
        // "/tmp/sim" but lies outside it, so it falls to Z, which is mapped to the host root. The
        // "Cx" row checks the same for the drive folder.
        QCOMPARE(q(sim.fromHost("/tmp/simulated").value_or("?")), QString("Z:\\tmp\\simulated"));
        QCOMPARE(q(sim.fromHost("/tmp/sim/Cx/a").value_or("?")), QString("Z:\\tmp\\sim\\Cx\\a"));
        PathMap rootFirst;  // the longest folder that holds a path wins, whatever the order of mapping
        // Both mapped folders hold /tmp/sim/C/a, and the root comes first here. Taking the first
        // match would give Z:\tmp\sim\C\a instead of C:\a.
        rootFirst.mapDrive('Z', "/");
        rootFirst.mapDrive('C', "/tmp/sim/C");
        QCOMPARE(q(rootFirst.fromHost("/tmp/sim/C/a").value_or("?")), QString("C:\\a"));
        QVERIFY(!sim.fromHost("relative/x"));
    }

    // Text is judged as written: normalising first would turn these into paths on a drive.
    void pathMapRefusesRelativeText_data()
    {
        QTest::addColumn<QByteArray>("path");  // "@" stands for a NUL byte
        // Normalising would drop the "." and leave Z:\etc\passwd, which the simulated map would
        // send to the host's /etc/passwd.
        QTest::newRow("dot then drive") << QByteArray(".\\Z:\\etc\\passwd");
        QTest::newRow("climb then drive") << QByteArray("a\\..\\Z:\\etc\\passwd");
        QTest::newRow("forward slashes") << QByteArray("./Z:/etc/passwd");
        // The meaning of this form depends on the current folder of drive C, which the map does
        // not know.
        QTest::newRow("drive-relative") << QByteArray("C:Temp\\x");
        QTest::newRow("bare drive") << QByteArray("Z:");
        QTest::newRow("empty") << QByteArray();
        // A system call reads a path up to its first NUL, so this one would act on keep.txt, a
        // different file from the one named.
        QTest::newRow("nul inside") << QByteArray("C:\\Temp\\keep.txt@.bak");
        QTest::newRow("nul at the root") << QByteArray("C:\\..\\@");
    }
    void pathMapRefusesRelativeText()
    {
        QFETCH(QByteArray, path);
        path.replace('@', '\0');
        const std::string text(path.constData(), std::size_t(path.size()));
        // The simulated map has both C and Z, so a refusal there comes from the form of the text
        // and not from an unmapped drive.
        QVERIFY(!PathMap::simulated("/tmp/sim").toHost(text));
        QVERIFY(!PathMap::hostDefault().toHost(text));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestWinpath)
#include "test_winpath.moc"
