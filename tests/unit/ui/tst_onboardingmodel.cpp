#include "OnboardingModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOnboardingModel : public QObject
{
    Q_OBJECT

private slots:
    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name empty") << "name" << "" << false;
        QTest::newRow("name spaces only") << "name" << "   " << false;
        QTest::newRow("name") << "name" << " Аня " << true;
        QTest::newRow("user two letters and a space") << "user" << "ab " << false;
        QTest::newRow("user three letters") << "user" << "abc" << true;
        QTest::newRow("email capitals and trailing space") << "email" << "Anna@Mail.RU " << true;
        QTest::newRow("email without a dot after @") << "email" << "anna@mailru" << false;
        QTest::newRow("email with an inner space") << "email" << "an na@mail.ru" << false;
        QTest::newRow("email with two @") << "email" << "a@b@c.ru" << false;
        QTest::newRow("email nothing after the dot") << "email" << "a@b." << false;
        QTest::newRow("password four spaces") << "password" << "    " << true;
        QTest::newRow("password three letters") << "password" << "abc" << false;
        QTest::newRow("login user spaces") << "loginUser" << "  " << false;
        QTest::newRow("login user") << "loginUser" << "x" << true;
        QTest::newRow("login password space") << "loginPassword" << " " << true;
        QTest::newRow("login password empty") << "loginPassword" << "" << false;
    }
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        OnboardingModel m;
        QSignalSpy changes(&m, &OnboardingModel::fieldsChanged);
        m.setProperty(field.toUtf8().constData(), value);
        QCOMPARE(m.property((field + u"Valid"_s).toUtf8().constData()).toBool(), valid);
        QCOMPARE(changes.count(), value.isEmpty() ? 0 : 1);
    }

    void valuesAsTheServiceReceivesThem()
    {
        OnboardingModel m;
        m.setEmail(u" Anna@Mail.RU "_s);
        m.setName(u"  Аня "_s);
        QCOMPARE(m.emailSent(), u"anna@mail.ru"_s);
        QCOMPARE(m.emailShown(), u"Anna@Mail.RU"_s);
        QCOMPARE(m.displayName(), u"Аня"_s);
    }

    void theNameMustBeValidToBeConfirmed()
    {
        OnboardingModel m;
        m.go(OnboardingModel::Step::Name);
        m.confirmName();
        QVERIFY(!m.nameDone());
        m.setName(u"Аня"_s);
        m.confirmName();
        QVERIFY(m.nameDone());
        QVERIFY(!m.accountValid());
        m.setUser(u"anya"_s);
        m.setEmail(u"a@b.ru"_s);
        m.setPassword(u"1234"_s);
        QVERIFY(m.accountValid());
    }
};

QTEST_GUILESS_MAIN(TestOnboardingModel)
#include "tst_onboardingmodel.moc"
