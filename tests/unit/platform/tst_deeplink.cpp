/*
 * Checks how launch arguments and links become something to play: picking the link out of a
 * command line, reading a track id from a link, and packing files into one message. The file test
 * runs launchFiles(), filesMessage() and filesOf() in a row, so it pins what comes out at the far
 * end and not the form of the message.
 */
#include "platform/DeepLink.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDeepLink : public QObject
{
    Q_OBJECT

private slots:
    void theLastSchemeArgumentWins()
    {
        QCOMPARE(DeepLink::lastLaunchLink({u"sonvira"_s, u"sonvira://t/1"_s, u"--x"_s, u"sonvira://t/2"_s}),
                 std::optional<QString>(u"sonvira://t/2"_s));
        // Neither a web address nor the scheme with a single slash counts as a launch link.
        QCOMPARE(DeepLink::lastLaunchLink({u"sonvira"_s, u"http://x/t/1"_s, u"sonvira:/t/1"_s}),
                 std::nullopt);
        QCOMPARE(DeepLink::lastLaunchLink({}), std::nullopt);
    }

    void trackIdOfALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("id"); // empty: no track
        QTest::newRow("scheme link") << "sonvira://t/42"
                                     << "42";
        // With the app's scheme the id is the one path segment after the host. A web link below
        // needs /t/ before the id instead.
        QTest::newRow("scheme host is not looked at") << "sonvira://anything/42"
                                                      << "42";
        QTest::newRow("scheme with extra segment") << "sonvira://t/42/x"
                                                   << "";
        QTest::newRow("scheme without id") << "sonvira://t"
                                           << "";
        QTest::newRow("web share link") << "https://music.example/t/abc-1"
                                        << "abc-1";
        QTest::newRow("web link, other path") << "https://music.example/track/42"
                                              << "";
        QTest::newRow("web link, trailing slash") << "https://music.example/t/42/"
                                                  << "42";
        QTest::newRow("encoded id") << "sonvira://t/a%20b"
                                    << "a b";
        QTest::newRow("not a link") << "--help"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void trackIdOfALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, id);
        const auto got = DeepLink::trackId(QUrl(link));
        QCOMPARE(got.value_or(QString()), id);
        // Checked besides the value, since value_or() alone would not tell a missing id from one
        // that is present but empty.
        QCOMPARE(got.has_value(), !id.isEmpty());
    }

    void filesOnTheCommandLineCrossAsOneMessage()
    {
        const QString here = QDir::currentPath();
        const QStringList files =
            DeepLink::launchFiles({u"sonvira"_s, u"song one.mp3"_s, u"--verbose"_s, u"sonvira://t/42"_s,
                                   u"/music/Дом.flac"_s, u"file:///music/a%20b.ogg"_s});
        // Six arguments give three files: the program name, the option and the track link are left
        // out.
        QCOMPARE(files.size(), 3);

        const QStringList back = DeepLink::filesOf(DeepLink::filesMessage(files));

        // The relative name is resolved against the current folder and the file URL is decoded.
        // The space and the Cyrillic letters come through the message unchanged.
        QCOMPARE(back, (QStringList{here + u"/song one.mp3"_s, u"/music/Дом.flac"_s, u"/music/a b.ogg"_s}));
        QVERIFY(DeepLink::launchFiles({u"sonvira"_s}).isEmpty());
    }

    void aMessageThatIsNotFilesGivesNone_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("a track link") << u"sonvira://t/42"_s;
        // One entry that is not a local file rejects the whole message, the valid file included.
        QTest::newRow("a file and a web address") << u"file:///a.mp3 https://x.test/a.mp3"_s;
        QTest::newRow("empty") << QString();
    }
    void aMessageThatIsNotFilesGivesNone()
    {
        QFETCH(QString, message);
        QVERIFY(DeepLink::filesOf(message).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeepLink)
#include "tst_deeplink.moc"
