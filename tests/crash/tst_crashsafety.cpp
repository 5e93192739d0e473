// The program killed with SIGKILL at random moments while it writes: its player record with 10,000
// likes and a long queue, a burst of store writes, a download. After every kill it starts again on
// the same data and must find the old or the new state (never a damaged store, never a store put
// aside as damaged, never a half-written download listed as saved or left on disk), and its next
// write must work. And the program asked to end by the system (SIGTERM, SIGHUP, SIGINT) ends as by
// its own quit, with its pending save written.
#include "DevServiceProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLikes = 10'000;
constexpr int kQueue = 2'000;
constexpr int kLineTimeoutMs = 60'000;

// One start of the program (crash_child) and the lines it said.
class Run
{
public:
    Run(const QString& mode, const QString& dataDir, const QProcessEnvironment& environment)
    {
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(SONVIRA_CRASH_CHILD), {mode, dataDir});
    }
    ~Run()
    {
        _process.kill();
        _process.waitForFinished();
    }

    // Reads until a line that begins with `prefix` (returned) or the time is up (none).
    std::optional<QString> waitFor(const QString& prefix, int timeoutMs = kLineTimeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (_next < _lines.size()) {
                const QString& line = _lines.at(_next++);
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || !read(deadline))
                return std::nullopt;
        }
    }

    // Sends the signal and waits for the program to end: its exit code, none when the signal
    // ended it.
    std::optional<int> endWith(int signalNumber)
    {
        ::kill(pid_t(_process.processId()), signalNumber);
        if (!_process.waitForFinished(kLineTimeoutMs) || _process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return _process.exitCode();
    }

    // Lets the program go on for `ms` and then kills it (SIGKILL).
    void killAfter(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && read(deadline)) {
        }
        _process.kill();
        _process.waitForFinished();
        _lines +=
            QString::fromUtf8(_buffer + _process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        _buffer.clear();
    }

    const QStringList& lines() const { return _lines; }

private:
    bool read(const QDeadlineTimer& deadline)
    {
        if (_process.state() == QProcess::NotRunning && _process.bytesAvailable() == 0)
            return false;
        _process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        _buffer += _process.readAllStandardOutput();
        qsizetype end;
        while ((end = _buffer.indexOf('\n')) >= 0) {
            _lines.append(QString::fromUtf8(_buffer.left(end)));
            _buffer.remove(0, end + 1);
        }
        return true;
    }

    QProcess _process;
    QByteArray _buffer;
    QStringList _lines;
    qsizetype _next = 0;
};

constexpr int kBurstKeys = 200;

// What the program has told of its writes: the value surely on disk, the one that may or may not
// be, and for the burst what the keys held at the last start.
struct Written
{
    QString confirmed;
    QString inFlight;
    bool endedSinceStart = false;
    QList<int> burst = QList<int>(kBurstKeys, 0);
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileWriting_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("begins"); // a write begins: "<begins> <value>"
        QTest::addColumn<QString>("ends");   // and is on disk: "<ends> <value> ..."
        QTest::addColumn<int>("kills");
        QTest::newRow("player record") << u"save"_s << u"saving"_s << u"saved"_s << 8;
        QTest::newRow("store burst") << u"burst"_s << u"writing"_s << u"written"_s << 8;
        QTest::newRow("download") << u"download"_s << u"fetching"_s << u"downloaded"_s << 6;
    }
    void killedWhileWriting()
    {
        QFETCH(QString, mode);
        QFETCH(QString, begins);
        QFETCH(QString, ends);
        QFETCH(int, kills);

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("random seed %u", seed);

        DevServiceProcess service;
        QVERIFY2(service.start({u"--audio-rate-kbps"_s, u"32000"_s}), qPrintable(service.error()));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment environment = environmentIn(home, service.baseUrl());
        const QString storeDir = home.filePath(u"store"_s);
        QVERIFY(QDir().mkpath(storeDir));
        const QString downloadsRoot = home.filePath(u"data/Sonvira/downloads"_s);

        Written written;
        qint64 fullDownload = -1;
        qint64 writeMs = 0;
        int killedMidWrite = 0;
        for (int start = 0; start <= kills; ++start) {
            markFolders(downloadsRoot);
            Run run(mode, storeDir, environment);
            const std::optional<QString> opened = run.waitFor(u"opened "_s);
            QVERIFY2(opened, "the program did not start");
            checkOpened(mode, *opened, written, start > 0);
            if (QTest::currentTestFailed())
                return;
            const std::optional<QString> burst = run.waitFor(u"burst "_s);
            QVERIFY(burst);
            if (mode == "burst"_L1)
                checkBurst(*burst, written);
            if (QTest::currentTestFailed())
                return;
            for (const QString& line : run.lines()) {
                if (line.startsWith(u"listed "_s))
                    QCOMPARE(line.section(u' ', 2, 2).toLongLong(), fullDownload);
            }
            // Nothing the killed run left stays: an unfinished download goes at the start, a
            // finished one when this run removes it again.
            if (mode == "download"_L1)
                QTRY_VERIFY2_WITH_TIMEOUT(markedFolders(downloadsRoot).isEmpty(),
                                          qPrintable(markedFolders(downloadsRoot).join(u", "_s)),
                                          kLineTimeoutMs);
            const QStringList stray = QDir(storeDir).entryList({u"*.damaged-*"_s});
            QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u", "_s)));

            // The first start and the last one finish a write: the first to learn how long one
            // takes, the last to show that the next write after a kill works.
            if (start == 0 || start == kills) {
                QElapsedTimer clock;
                QVERIFY(run.waitFor(begins + u' '));
                clock.start();
                const std::optional<QString> done = run.waitFor(ends + u' ');
                QVERIFY2(done, qPrintable(u"no write ended: "_s + run.lines().join(u" | "_s)));
                writeMs = std::max<qint64>(clock.elapsed(), 1);
                if (mode == "download"_L1) {
                    fullDownload = done->section(u' ', 2, 2).toLongLong();
                    QVERIFY(fullDownload > 0);
                }
            } else {
                QVERIFY(run.waitFor(begins + u' '));
            }
            run.killAfter(random.bounded(int(writeMs * 3 / 2 + 1)));
            const bool midWrite = follow(run.lines(), begins, ends, written);
            if (start < kills && midWrite)
                ++killedMidWrite;
        }
        qInfo("%s: %d kills, %d of them in the middle of a write", qPrintable(mode), kills, killedMidWrite);
        QVERIFY2(killedMidWrite > 0, "no kill fell in the middle of a write");
    }

    // The system asks the program to end while a save waits for its delay: it ends as by its own
    // quit, and its next start finds the change.
    void aQuitSignalWritesThePendingSave_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aQuitSignalWritesThePendingSave()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // No service: nothing here asks one.
        const QProcessEnvironment environment = environmentIn(home, u"http://127.0.0.1:9"_s);
        const QString storeDir = home.filePath(u"store"_s);
        QVERIFY(QDir().mkpath(storeDir));
        {
            Run run(u"quit"_s, storeDir, environment);
            QCOMPARE(run.waitFor(u"volume "_s), u"volume 0.8"_s);
            QVERIFY(run.waitFor(u"changed"_s));
            QCOMPARE(run.endWith(signalNumber), std::optional<int>(0));
        }
        Run again(u"quit"_s, storeDir, environment);
        QCOMPARE(again.waitFor(u"volume "_s), u"volume 0.25"_s);
    }

private:
    // The program's folders inside `home`, and the service it talks to.
    static QProcessEnvironment environmentIn(const QTemporaryDir& home, const QString& serviceUrl)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, dir] :
             {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
              std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"TMPDIR", "tmp"}}) {
            QDir(home.path()).mkpath(QLatin1String(dir));
            environment.insert(QLatin1String(name), home.filePath(QLatin1String(dir)));
        }
        environment.insert(u"SONVIRA_BASE_URL"_s, serviceUrl);
        return environment;
    }

    // Marks every folder under the downloads root as left by the last run.
    static void markFolders(const QString& root)
    {
        for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile marker(root + u'/' + name + u"/left-by-a-kill"_s);
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
    }
    static QStringList markedFolders(const QString& root)
    {
        QStringList marked;
        for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo::exists(root + u'/' + name + u"/left-by-a-kill"_s))
                marked.append(name);
        }
        return marked;
    }

    // Follows the writes a run told of; true when it was killed with one begun and not ended.
    static bool follow(const QStringList& lines, const QString& begins, const QString& ends, Written& written)
    {
        bool open = false;
        for (const QString& line : lines) {
            const QString what = line.section(u' ', 0, 0);
            const QString value = line.section(u' ', 1, 1);
            if (what == begins) {
                written.inFlight = value;
                open = true;
            } else if (what == ends) {
                written.confirmed = value;
                written.inFlight.clear();
                written.endedSinceStart = true;
                open = false;
            }
        }
        return open;
    }

    // "opened <damaged copy> <record error> <likes> <queue> <current index>"
    static void checkOpened(const QString& mode, const QString& line, Written& written, bool afterKill)
    {
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.size(), 6);
        QCOMPARE(parts.at(1), u"-"_s); // the store was not put aside as damaged
        QCOMPARE(parts.at(2), u"-"_s); // the player's record reads whole
        if (mode != "save"_L1 || !afterKill)
            return;
        QCOMPARE(parts.at(3).toInt(), kLikes);
        QCOMPARE(parts.at(4).toInt(), kQueue);
        const QString index = parts.at(5);
        QVERIFY2(index == written.confirmed || index == written.inFlight,
                 qPrintable(u"current index %1, saved %2, being saved %3"_s.arg(index, written.confirmed,
                                                                                written.inFlight)));
        // What the disk holds is where the next run starts from.
        written.confirmed = index;
        written.inFlight.clear();
    }

    // "burst <value per key>": each write reaches the disk whole and in order, so a round cut short
    // left its value on a first part of the keys and the rest as they were.
    static void checkBurst(const QString& line, Written& written)
    {
        const QStringList texts = line.split(u' ').mid(1);
        QCOMPARE(texts.size(), kBurstKeys);
        QList<int> before = written.burst;
        if (written.endedSinceStart)
            before.fill(written.confirmed.toInt());
        const int cut = written.inFlight.isEmpty() ? -1 : written.inFlight.toInt(); // -1: none
        QList<int> values;
        for (const QString& text : texts)
            values.append(text == "-"_L1 ? 0 : text.toInt());
        qsizetype i = 0;
        while (i < values.size() && values.at(i) == cut)
            ++i;
        for (; i < values.size(); ++i)
            QVERIFY2(values.at(i) == before.at(i), qPrintable(u"key %1 in: "_s.arg(i) + line));
        written.burst = values;
        written.endedSinceStart = false;
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
