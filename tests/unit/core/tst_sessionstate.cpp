/*
 * Checks the sign-in state: which signals a change sends, how a saved session merges with one
 * changed earlier, and when waiting for the restore ends. Restoring values and marking the restore
 * as done are separate calls, and only the second releases the waiters.
 */
#include "core/SessionState.h"

#include <QSignalSpy>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

using Saved = SessionState::Saved;

// The sign-in shared by the service client and the player.
class TestSessionState : public QObject
{
    Q_OBJECT

private slots:
    void signalsFollowOnlyTheValuesThatMoved()
    {
        SessionState session([] { return u"http://d.test"_s; });
        QSignalSpy loggedIn(&session, &SessionState::isLoggedInChanged);
        QSignalSpy user(&session, &SessionState::usernameChanged);
        QSignalSpy recorded(&session, &SessionState::signInRecorded);

        session.setLoggedIn(true, u"ann"_s);
        session.setLoggedIn(true, u"ann"_s);
        session.setLoggedIn(true, u"bob"_s);
        session.setLoggedIn(false);
        // Of the four calls, the first and last move the flag. The name moves three times: to ann,
        // to bob, and to none.
        QCOMPARE(loggedIn.size(), 2);
        QCOMPARE(user.size(), 3);
        QCOMPARE(recorded.size(), 4); // every sign-in is saved, moved or not
        QVERIFY(!session.username());
    }

    void aSignInBeforeTheRestoreWinsOverTheSavedOne_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("user");
        QTest::newRow("nothing before: the saved sign-in") << false << true << u"saved"_s;
        QTest::newRow("a sign-out before") << true << false << QString();
    }
    void aSignInBeforeTheRestoreWinsOverTheSavedOne()
    {
        QFETCH(bool, changedBefore);
        SessionState session([] { return u"http://d.test"_s; });
        // The session was signed out already, yet the explicit sign-out still counts and keeps the
        // saved sign-in from returning.
        if (changedBefore)
            session.setLoggedIn(false);
        session.restore({.serverBase = std::optional<QString>(u"http://saved.test"_s),
                         .isLoggedIn = true,
                         .username = std::optional<QString>(u"saved"_s)});
        QTEST(session.isLoggedIn(), "loggedIn");
        QTEST(session.username().value_or(QString()), "user");
        // The saved service address is taken either way.
        QCOMPARE(session.baseUrl(), u"http://saved.test"_s);
    }

    void restoredEndsOnceTheRestoreIsMarked()
    {
        SessionState session([] { return QString(); });
        bool ended = false;
        QCoro::connect(session.restored(), &session, [&ended] { ended = true; });
        // Gives the waiting coroutine a chance to run, so that ending too early would show.
        QCoreApplication::processEvents();
        QVERIFY(!ended);
        QSignalSpy restored(&session, &SessionState::stateRestored);
        session.markRestored();
        // A second mark must not send the signal again.
        session.markRestored();
        QTRY_VERIFY(ended);
        QCOMPARE(restored.size(), 1);
        // No further signal will come, so a wait that relied on one would hang here.
        QCoro::waitFor(session.restored()); // already restored: ends at once
    }
};

QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
