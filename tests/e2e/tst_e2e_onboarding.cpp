#include "DevServiceProcess.h"
#include "FakeCredentialStore.h"
#include "QmlWarningGuard.h"
#include "SceneSearch.h"
#include "ServiceClient.h"
#include "app/QmlPlugins.h"
#include "app/SonviraApp.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

// A listener registers with the e-mailed code, lands in the shell, signs out and signs in again,
// all through the real window against the local music service.
class TestE2eOnboarding : public QObject
{
    Q_OBJECT

    DevServiceProcess _service;
    QTemporaryDir _data;
    std::unique_ptr<SonviraApp> _app;

    QQuickItem* item(const char* name)
    {
        auto* found =
            qobject_cast<QQuickItem*>(findInScene(_app->window()->contentItem(), QLatin1String(name)));
        if (!found)
            qFatal("no item %s", name);
        return found;
    }
    QObject* model() { return findInScene(_app->window()->contentItem(), u"onboardingModel"_s); }

    void click(const char* name)
    {
        QQuickItem* target = item(name);
        QTRY_VERIFY(shownInFull(target));
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_app->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void type(const char* field, const QString& text)
    {
        click(field);
        typeText(_app->window(), text);
    }
    // Onboarding's sign-in step, its fields filled in.
    void fillSignIn(const QString& password)
    {
        click("haveAccountLink");
        waitForStep(3);
        type("loginUserField", u"anya"_s);
        type("loginPasswordField", password);
    }
    // Signed out through the service: onboarding shows again.
    void signOut()
    {
        QCoro::waitFor(_app->api()->logout());
        QTRY_VERIFY(!_app->loggedIn());
        QTRY_VERIFY(model());
    }
    void waitForStep(int step) { QTRY_COMPARE_WITH_TIMEOUT(model()->property("step").toInt(), step, 5000); }

private slots:
    void initTestCase()
    {
        QmlWarningGuard::install();
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY2(_service.start(), qPrintable(_service.error()));
        qputenv("SONVIRA_BASE_URL", _service.baseUrl().toUtf8());
        _app = std::make_unique<SonviraApp>(SonviraApp::Options{
            _data.filePath(u"store.sqlite"_s), std::nullopt, std::make_unique<FakeCredentialStore>()});
        QVERIFY(_app->show());
        QVERIFY(QTest::qWaitForWindowExposed(_app->window()));
        QTRY_VERIFY_WITH_TIMEOUT(_app->splashDone(), 8000);
        QVERIFY(!_app->loggedIn());
    }
    void cleanupTestCase() { _app.reset(); }

    void registersWithTheEmailedCode()
    {
        click("startButton");
        waitForStep(1);
        type("nameField", u"Аня"_s);
        click("nextButton"); // the account fields grow into view
        type("userField", u"anya"_s);
        type("emailField", u" Anya@Example.org"_s);
        type("passwordField", u"pass1"_s);
        click("registerButton");
        waitForStep(2);

        const QString code = ServiceClient(_service.baseUrl()).lastCode(u"anya@example.org"_s);
        QCOMPARE(code.size(), 6);
        type("codeField", code); // six characters start the check by themselves
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 5000);
        // Signed in with the code's answer, the welcome is seen before the shell takes over.
        QVERIFY(model());
        waitForStep(4);
        QVERIFY(!findInScene(_app->window()->contentItem(), u"shell"_s));
        QTRY_VERIFY_WITH_TIMEOUT(findInScene(_app->window()->contentItem(), u"shell"_s), 5000);
    }

    void signsOutAndInAgain()
    {
        signOut();
        fillSignIn(u"wrong"_s);
        click("loginButton");
        QTRY_VERIFY(!model()->property("error").toString().isEmpty());
        QVERIFY(!_app->loggedIn());

        QQuickItem* password = item("loginPasswordField");
        password->setProperty("text", QString());
        type("loginPasswordField", u"pass1"_s);
        click("loginButton");
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 5000);
    }

    // Enter sends the form of the step whose field has the cursor: the sign-in, the name and the account.
    void enterSendsEachForm()
    {
        signOut();
        fillSignIn(u"pass1"_s);
        QTest::keyClick(_app->window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 5000);

        signOut();
        click("startButton");
        waitForStep(1);
        type("nameField", u"Вера"_s);
        QTest::keyClick(_app->window(), Qt::Key_Enter); // the keypad's
        QTRY_VERIFY(model()->property("nameDone").toBool());
        QTRY_VERIFY(
            item("userField")->isAncestorOf(_app->window()->activeFocusItem())); // typing goes on there
        type("userField", u"vera"_s);
        type("emailField", u"vera@example.org"_s);
        type("passwordField", u"pass2"_s);
        QTest::keyClick(_app->window(), Qt::Key_Return);
        waitForStep(2);
    }

    // A guest opens a shared track; at 10 s the limit stops it, and the dialog's "Войти" leads to
    // the sign-in.
    void theGuestLimitsSignInLeadsToTheSignIn()
    {
        signOut();
        const QList<Track> popular = QCoro::waitFor(_app->api()->getPopular());
        QVERIFY(!popular.isEmpty());
        _app->receiveLink(u"sonvira://t/"_s + popular.first().id());
        QTRY_VERIFY_WITH_TIMEOUT(_app->player()->playing(), 8000);
        _app->player()->seek(9'500);
        auto* dialog = _app->window()->findChild<QObject*>(u"guestLimitDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 8000);
        QVERIFY(!_app->player()->playing());

        click("guestSignIn");
        waitForStep(3);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(shownInFull(item("loginUserField")));
    }
};

QTEST_MAIN(TestE2eOnboarding)
#include "tst_e2e_onboarding.moc"
