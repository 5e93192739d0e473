#include "FakeCredentialStore.h"
#include "QmlWarningGuard.h"
#include "app/QmlPlugins.h"
#include "app/SonviraApp.h"
#include "core/Track.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A window holding one component that shows text from outside, and last a text the program styles
// on purpose, whose picture shows that pictures in text are fetched from the local server.
const QString host = uR"(
import QtQuick
import "widgets"
import "screens/social"
Window {
    width: 390; height: 844; visible: true
    property real bottomInset: 0
    required property string hostile
    required property var hostileTrack
    %1
    Text {
        y: 800
        textFormat: Text.StyledText
        text: '<img src="%2/control.png" width="8" height="8">'
    }
}
)"_s;

// Every item under the given one that has a textFormat (Text, TextEdit and the types built on them).
QList<QQuickItem*> textItemsUnder(QQuickItem* under)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : under->childItems()) {
        if (child->metaObject()->indexOfProperty("textFormat") >= 0)
            found << child;
        found << textItemsUnder(child);
    }
    return found;
}
} // namespace

// Names, titles, release notes and messages from the service reach the screen as plain text: markup in
// them shows literally and fetches nothing.
class TestOutsideText : public QObject
{
    Q_OBJECT

    QTemporaryDir _data;
    std::unique_ptr<SonviraApp> _app;
    QTcpServer _server;
    QStringList _requested; // the request line of every connection to the server

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        qputenv("SONVIRA_BASE_URL", "http://127.0.0.1:9"); // nothing answers there
        _app = std::make_unique<SonviraApp>(SonviraApp::Options{
            _data.filePath(u"store.sqlite"_s), std::nullopt, std::make_unique<FakeCredentialStore>()});
        QVERIFY(_server.listen(QHostAddress::LocalHost));
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->canReadLine()) {
                        _requested << QString::fromLatin1(socket->readLine()).trimmed();
                        socket->write(
                            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    void cleanupTestCase() { _app.reset(); }

    void markupShowsLiterallyAndFetchesNothing_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<int>("texts");
        QTest::newRow("track tile") << u"TrackTile { width: 390; track: hostileTrack }"_s << 2;
        QTest::newRow("track information")
            << u"TrackInfoDialog { Component.onCompleted: openFor(hostileTrack) }"_s << 2;
        QTest::newRow("profile header")
            << u"ProfileHeader { width: 390; name: hostile; handle: hostile; avatarName: hostile }"_s << 2;
        QTest::newRow("friend card")
            << u"FriendCard { width: 390; username: hostile; shownName: hostile; avatarUrl: \"\"; initial: \"<\" }"_s
            << 2;
        QTest::newRow("update offer")
            << u"UpdateOfferDialog { Component.onCompleted: offer({ versionName: hostile, notes: hostile, "
               "mandatory: false }) }"_s
            << 2;
        QTest::newRow("error message") << u"SnackBar { Component.onCompleted: show(hostile, true) }"_s << 1;
    }
    void markupShowsLiterallyAndFetchesNothing()
    {
        QFETCH(QString, component);
        QFETCH(int, texts);
        // Any QML warning fails, as in the end-to-end tests; Qt's own network warnings from the
        // picture loader's thread (a reply torn down with its window) are not the markup's doing.
        QmlWarningGuard::install();
        const QString server = u"http://127.0.0.1:%1"_s.arg(_server.serverPort());
        const QString hostile = u"<img src=\"%1/hostile.png\"><b>Bold</b><h1>Big</h1>"_s.arg(server);
        const Track track(u"1"_s, hostile, hostile, std::nullopt, u"/api/stream/1"_s, std::nullopt, 185,
                          u"hitmo"_s, std::nullopt);
        _requested.clear();

        QQmlEngine engine;
        QQmlComponent made(&engine);
        made.setData(host.arg(component, server).toUtf8(), QUrl(u"qrc:/Sonvira/OutsideTextHost.qml"_s));
        QVERIFY2(made.isReady(), qPrintable(made.errorString()));
        std::unique_ptr<QObject> window(made.createWithInitialProperties(
            {{u"hostile"_s, hostile}, {u"hostileTrack"_s, QVariant::fromValue(track)}}));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(window.get())));

        int shown = 0;
        for (QQuickItem* text : textItemsUnder(qobject_cast<QQuickWindow*>(window.get())->contentItem())) {
            if (!text->property("text").toString().contains(hostile))
                continue;
            ++shown;
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QCOMPARE(shown, texts);
        QTRY_VERIFY(_requested.contains(u"GET /control.png HTTP/1.1"_s));
        QCOMPARE(_requested.filter(u"hostile"_s), QStringList());
    }
};

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
