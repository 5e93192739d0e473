// The service client against the local music service: a listener's whole session.

#include "ClientHarness.h"
#include "DevServiceProcess.h"
#include "ServiceClient.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// One long test whose steps depend on each other: the code comes from the registration, the
// favourites need the session, and the last checks need the logout.
class TestApiFlow : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;

private slots:
    // If the service does not start, Qt Test skips the test function and reports the service's own
    // error text.
    void initTestCase() { QVERIFY2(_service.start(), qPrintable(_service.error())); }

    void registerConfirmLikeAndSignOut()
    {
        QTemporaryDir dir;
        ClientHarness c(dir.filePath(u"store.sqlite"_s), _service.baseUrl(),
                        ClientHarness::Setup().keyring());
        ApiService& api = *c.api;
        QCOMPARE(QCoro::waitFor(api.checkSession()), false);

        const auto registered =
            await(api.registerUser(u"flow"_s, u"pass word"_s, u"flow@example.com"_s, u"Поток"_s));
        QVERIFY2(registered.value && !registered.value->contains("error"_L1), qPrintable(registered.message));
        QVERIFY(!c.shared.session.isLoggedIn());

        // A wrong code comes back as an answer with an "error" member, not as a failure, so the
        // value can be read directly.
        const auto refused = await(api.verifyEmail(u"flow@example.com"_s, u"abc"_s));
        QVERIFY(refused.value->contains("error"_L1));
        QVERIFY(!c.shared.session.isLoggedIn());

        // A second, independent client fetches the code that registration produced for this
        // address.
        const QString code = ServiceClient(_service.baseUrl()).lastCode(u"flow@example.com"_s);
        const auto verified = await(api.verifyEmail(u"flow@example.com"_s, code));
        QVERIFY2(verified.value && !verified.value->contains("error"_L1), qPrintable(verified.message));
        QVERIFY(c.shared.session.isLoggedIn());
        QCOMPARE(c.shared.session.username(), u"flow"_s);
        // Saving the cookie can outlast the answer to the sign-in, so the stores are looked at
        // after it has settled.
        QCoro::waitFor(api.cookieSettled());
        QVERIFY(c.keyringCookie().value_or(QString()).startsWith(u"sid="_s));
        // With a working keyring the cookie is kept there alone, while the origin it belongs to
        // still goes into the ordinary store.
        QCOMPARE(c.storedCookie(), std::nullopt);
        QCOMPARE(c.storedOrigin(), _service.baseUrl());

        const auto me = QCoro::waitFor(api.getMe());
        QVERIFY(me);
        QCOMPARE(me->value("user"_L1).toObject().value("display_name"_L1).toString(), u"Поток"_s);
        QCOMPARE(QCoro::waitFor(api.checkSession()), true);

        const QList<Track> popular = QCoro::waitFor(api.getPopular());
        QVERIFY(!popular.isEmpty());
        const Track liked = popular.first();
        // The account is new, so the first toggle likes the track and the list must then hold
        // exactly this one.
        QCOMPARE(QCoro::waitFor(api.toggleFavorite(liked)), std::optional(true));
        const auto favorites = QCoro::waitFor(api.getFavorites());
        QVERIFY(favorites);
        QCOMPARE(*favorites, QList<Track>{liked});

        // The shared link leads back to the track.
        const QString shared = QCoro::waitFor(api.trackShareText(liked));
        // The text is a title line, then the link. Dropping the first line of "Artist —
        // Song\nbase/t/52" leaves "base/t/52", and its last part between slashes, "52", is the id
        // to open.
        const QString link = shared.section(u'\n', 1);
        QVERIFY2(link.startsWith(_service.baseUrl() + u"/t/"_s), qPrintable(shared));
        const auto opened = QCoro::waitFor(api.getTrack(link.section(u'/', -1)));
        QVERIFY(opened);
        QCOMPARE(opened->title(), liked.title());

        QCoro::waitFor(api.logout());
        QVERIFY(!c.shared.session.isLoggedIn());
        QVERIFY(!api.hasSession());
        // Erasing the cookie has to settle too before both stores are expected to be empty.
        QCoro::waitFor(api.cookieSettled());
        QCOMPARE(c.keyringCookie(), std::nullopt);
        QCOMPARE(c.storedCookie(), std::nullopt);
        QCOMPARE(c.storedOrigin(), std::nullopt);
        QCOMPARE(QCoro::waitFor(api.getMe()), std::nullopt);
    }
};

QTEST_MAIN(TestApiFlow)
#include "tst_apiflow.moc"
