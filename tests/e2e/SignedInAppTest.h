#pragma once

#include "DevServiceProcess.h"
#include "FakeCredentialStore.h"
#include "QmlWarningGuard.h"
#include "SceneSearch.h"
#include "ServiceClient.h"
#include "app/SonviraApp.h"
#include "service/ApiService.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <qcorotask.h>

#include <memory>

// The real root on its own local music service with a listener signed in, and the ways a test
// reaches into its window: objects by name, clicks and keys.
class SignedInAppTest : public QObject
{
protected:
    DevServiceProcess _service;
    QTemporaryDir _data;
    std::unique_ptr<SonviraApp> _app;
    FakeCredentialStore* _credentials = nullptr; // the running root's

    // Starts the service (with `serviceArguments`) and the root at `size`, waits for the splash and
    // signs `username` in. Call from initTestCase; a failure there fails the test case.
    void startSignedIn(const QString& username, QSize size, const QStringList& serviceArguments = {},
                       std::unique_ptr<PackageInstaller> installer = nullptr)
    {
        const QString password = QStringLiteral("pass1");
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY2(_service.start(serviceArguments), qPrintable(_service.error()));
        QVERIFY(ServiceClient(_service.baseUrl()).signUp(username, password));
        qputenv("SONVIRA_BASE_URL", _service.baseUrl().toUtf8());
        // The service signs its update offers with a key of its own, which this app is told to trust.
        qputenv("SONVIRA_UPDATE_PUBLIC_KEY", _service.updatePublicKey().toUtf8());
        launch(size, std::move(installer));
        if (QTest::currentTestFailed())
            return;
        auto login = _app->api()->login(username, password);
        const QJsonObject answer = QCoro::waitFor(login);
        QVERIFY2(!answer.contains(QStringLiteral("error")),
                 qPrintable(answer.value(QStringLiteral("error")).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(_app->loggedIn(), 5000);
    }

    // The root on the test's data at `size`, past its splash; its credential store holds `secrets`.
    void launch(QSize size, std::unique_ptr<PackageInstaller> installer = nullptr,
                QHash<QString, QString> secrets = {})
    {
        QmlWarningGuard::install();
        auto credentials = std::make_unique<FakeCredentialStore>();
        credentials->secrets = std::move(secrets);
        _credentials = credentials.get();
        _app = std::make_unique<SonviraApp>(
            SonviraApp::Options{_data.filePath(QStringLiteral("store.sqlite")), std::nullopt,
                                std::move(credentials), std::move(installer)});
        QVERIFY(_app->show());
        _app->window()->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(_app->window()));
        QTRY_VERIFY_WITH_TIMEOUT(_app->splashDone(), 8000);
    }
    // The program started again on the same data, and with the session the system's credential
    // store kept for it.
    void restart(QSize size)
    {
        QHash<QString, QString> kept = _credentials->secrets;
        _app.reset();
        launch(size, nullptr, std::move(kept));
    }

    QObject* object(const QString& name) { return findInScene(_app->window()->contentItem(), name); }
    QQuickItem* item(const QString& name) { return qobject_cast<QQuickItem*>(object(name)); }

    void clickAt(QQuickItem* target, QPointF local)
    {
        QTest::mouseClick(_app->window(), Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }
    void click(QQuickItem* target) { clickAt(target, QPointF(target->width() / 2, target->height() / 2)); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(_app->window(), key, modifiers);
    }
};
