/*
 * Checks that start() returns true for the first holder of a name and false for a later one, whose
 * link arrives at the first as linkReceived, and that a name used before can be taken again.
 */
#include "platform/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>

#include <future>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void aSecondStartHandsItsLinkToTheFirst()
    {
        // The process id keeps test runs going on at the same time from meeting under one name.
        const QString name = u"sonvira-test-%1"_s.arg(QCoreApplication::applicationPid());
        SingleInstance first(name);
        QVERIFY(first.start(QString()));
        QSignalSpy links(&first, &SingleInstance::linkReceived);

        // The second start runs in another thread, as another process would, since it waits for the first.
        auto second = std::async(std::launch::async, [name] {
            SingleInstance other(name);
            return other.start(u"sonvira://t/42"_s);
        });
        // Keeps this thread's event loop running so that the first can answer. Calling
        // second.get() before this would block the loop the other start waits for.
        QTRY_COMPARE(links.count(), 1);
        QVERIFY(!second.get());
        QCOMPARE(links[0][0].toString(), u"sonvira://t/42"_s);
    }

    void aStaleSocketDoesNotBlockTheStart()
    {
        const QString name = u"sonvira-test-stale-%1"_s.arg(QCoreApplication::applicationPid());
        {
            SingleInstance crashed(name);
            QVERIFY(crashed.start(QString()));
        }
        SingleInstance next(name);
        QVERIFY(next.start(QString()));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
