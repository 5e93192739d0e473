#include "ui/library/Greeting.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The home greeting follows the clock while the program runs.
class TestGreeting : public QObject
{
    Q_OBJECT

private slots:
    void theGreetingForEachPartOfTheDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("night before dawn") << QTime(5, 59, 59) << u"Ночной режим 🌙"_s;
        QTest::newRow("morning") << QTime(6, 0) << u"Доброе утро \u2600\ufe0f"_s;
        QTest::newRow("late morning") << QTime(11, 59, 59) << u"Доброе утро \u2600\ufe0f"_s;
        QTest::newRow("day") << QTime(12, 0) << u"Добрый день 🎵"_s;
        QTest::newRow("late day") << QTime(16, 59, 59) << u"Добрый день 🎵"_s;
        QTest::newRow("evening") << QTime(17, 0) << u"Добрый вечер 🎧"_s;
        QTest::newRow("late evening") << QTime(21, 59, 59) << u"Добрый вечер 🎧"_s;
        QTest::newRow("night") << QTime(22, 0) << u"Ночной режим 🌙"_s;
        QTest::newRow("midnight") << QTime(0, 0) << u"Ночной режим 🌙"_s;
    }
    void theGreetingForEachPartOfTheDay()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(Greeting::textAt(time), text);
    }

    // A listener who starts in the afternoon is greeted for the evening once it comes: the next
    // reading is set for just past the change, and a reading tells only a changed text.
    void itChangesWithTheClock()
    {
        QDateTime now(QDate(2026, 12, 18), QTime(16, 59, 30));
        Greeting greeting;
        greeting.setClock([&now] { return now; });
        QCOMPARE(greeting.text(), u"Добрый день 🎵"_s);
        QCOMPARE(greeting.nextUpdateMs(), 30001);
        QSignalSpy changed(&greeting, &Greeting::textChanged);

        now = now.addMSecs(greeting.nextUpdateMs());
        greeting.update();
        QCOMPARE(greeting.text(), u"Добрый вечер 🎧"_s);
        QCOMPARE(changed.count(), 1);

        now = now.addSecs(60);
        greeting.update();
        QCOMPARE(changed.count(), 1);
        // Far from a change it still reads the clock once a minute: a sleeping computer's timer
        // does not run, so a long wait would wake late.
        QCOMPARE(greeting.nextUpdateMs(), 60000);

        now = QDateTime(QDate(2026, 12, 18), QTime(21, 59, 59, 500));
        greeting.update();
        QCOMPARE(greeting.nextUpdateMs(), 501);
        now = now.addMSecs(501);
        greeting.update();
        QCOMPARE(greeting.text(), u"Ночной режим 🌙"_s);
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestGreeting)
#include "tst_greeting.moc"
