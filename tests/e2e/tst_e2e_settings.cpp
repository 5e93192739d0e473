#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "playback/PlayerProvider.h"
#include "service/AppUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
// Records what would be handed to the system and the file's bytes at that moment.
class RecordingInstaller : public PackageInstaller
{
public:
    std::optional<QString> open(const QString& path) override
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            *bytes = file.readAll();
        opened->append(path);
        return std::nullopt;
    }
    std::shared_ptr<QStringList> opened = std::make_shared<QStringList>();
    std::shared_ptr<QByteArray> bytes = std::make_shared<QByteArray>();
};
} // namespace

// The settings tab on a phone-sized window against the local music service: the update the service
// offers this computer at start (this build's own Debian package, beside the phone's package) is
// downloaded, verified and handed over as a ".deb"; the sleep timer is set on the dial, started and
// cancelled.
class TestE2eSettings : public SignedInAppTest
{
    Q_OBJECT

    QTemporaryDir _files;
    QByteArray _package;
    std::shared_ptr<QStringList> _opened;
    std::shared_ptr<QByteArray> _handedOver;

    QQuickItem* visibleItem(const QString& name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() ? found : nullptr;
    }

    // The Debian package the project's own packaging made for this build (the package_deb test,
    // which ctest runs first): its folder comes in SONVIRA_TEST_PACKAGE_DIR.
    static QString projectPackage()
    {
        const QDir folder(qEnvironmentVariable("SONVIRA_TEST_PACKAGE_DIR"));
        const QStringList debs = folder.entryList({u"sonvira_*.deb"_s}, QDir::Files);
        return debs.size() == 1 ? folder.filePath(debs.first()) : QString();
    }

private slots:
    void initTestCase()
    {
        const QString deb = projectPackage();
        QVERIFY2(!deb.isEmpty(), "no single sonvira_*.deb in SONVIRA_TEST_PACKAGE_DIR");
        QFile debFile(deb);
        QVERIFY(debFile.open(QIODevice::ReadOnly));
        _package = debFile.readAll();
        // The phone's package, which this computer must not be offered.
        const QString phone = _files.filePath(u"sonvira-2.0.apk"_s);
        QFile phoneFile(phone);
        QVERIFY(phoneFile.open(QIODevice::WriteOnly));
        phoneFile.write(QByteArray("phone package body ").repeated(20000));
        phoneFile.close();
        auto installer = std::make_unique<RecordingInstaller>();
        _opened = installer->opened;
        _handedOver = installer->bytes;
        startSignedIn(u"sasha"_s, QSize(390, 844),
                      {u"--update-code"_s, u"999999"_s, u"--update-version"_s, u"2.0"_s, u"--update-notes"_s,
                       u"Исправления"_s, u"--update-file"_s, phone, u"--update-file-for"_s, u"linux"_s, deb},
                      std::move(installer));
    }
    void cleanupTestCase() { _app.reset(); }

    void theUpdateOfferedAtStartIsDownloadedAndHandedOver()
    {
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(u"updateNow"_s), 10000);
        QCOMPARE(object(u"updateOfferTitle"_s)->property("text").toString(), u"Доступно обновление 2.0"_s);
        QVERIFY(visibleItem(u"updateLater"_s));
        click(item(u"updateNow"_s));
        QTRY_COMPARE_WITH_TIMEOUT(_opened->size(), 1, 20000);
        QCOMPARE(*_handedOver, _package);
        // Handed over as what it is, so the desktop opens it in its package installer.
        QCOMPARE(QFileInfo(_opened->first()).suffix(), u"deb"_s);
        QProcess field;
        field.start(u"dpkg-deb"_s, {u"--field"_s, _opened->first(), u"Package"_s});
        QVERIFY(field.waitForFinished(-1));
        QCOMPARE(field.readAllStandardOutput().trimmed(), QByteArray("sonvira"));
        QTRY_VERIFY(!visibleItem(u"updateProgress"_s)); // closed before the package is handed over
        QCOMPARE(_app->updater()->progress(), 1.0);
    }

    void theSleepTimerIsSetOnTheDialStartedAndCancelled()
    {
        _app->setTabRequest(4);
        QTRY_VERIFY(visibleItem(u"sleepTimerHeader"_s));
        click(item(u"sleepTimerHeader"_s));
        QTRY_VERIFY(visibleItem(u"dialArea"_s));
        QQuickItem* dial = item(u"dialArea"_s);
        QObject* settings = object(u"settingsModel"_s);
        QCOMPARE(settings->property("minutes").toInt(), 15);

        // A quarter turn clockwise, starting at 12 o'clock, in small steps.
        const QPointF centre(dial->width() / 2, dial->height() / 2);
        const auto at = [&](double degrees) {
            const double a = degrees * std::numbers::pi / 180;
            return dial->mapToScene(centre + QPointF(100 * std::sin(a), -100 * std::cos(a))).toPoint();
        };
        QTest::mousePress(_app->window(), Qt::LeftButton, {}, at(0));
        QVERIFY(settings->property("scrollLocked").toBool());
        QVERIFY(!item(u"settingsPage"_s)->property("interactive").toBool());
        for (int degrees = 6; degrees <= 90; degrees += 6)
            QTest::mouseMove(_app->window(), at(degrees));
        QTest::mouseRelease(_app->window(), Qt::LeftButton, {}, at(90));
        QCOMPARE(settings->property("minutes").toInt(), 30);
        QVERIFY(item(u"settingsPage"_s)->property("interactive").toBool());

        click(item(u"startSleepTimer"_s));
        QTRY_VERIFY(visibleItem(u"sleepRemaining"_s));
        const QDateTime ends = _app->player()->sleepTimer()->endsAt().value_or(QDateTime());
        QVERIFY(ends.isValid());
        QVERIFY(std::abs(QDateTime::currentDateTime().secsTo(ends) - 30 * 60) < 60);
        const QString remaining = item(u"sleepRemaining"_s)->property("text").toString();
        QVERIFY2(remaining == u"30:00"_s || remaining.startsWith(u"29:5"_s), qPrintable(remaining));

        click(item(u"cancelSleepTimer"_s));
        QTRY_VERIFY(!_app->player()->sleepTimer()->endsAt().has_value());
        QTRY_VERIFY(visibleItem(u"startSleepTimer"_s));
    }
};

QTEST_MAIN(TestE2eSettings)
#include "tst_e2e_settings.moc"
