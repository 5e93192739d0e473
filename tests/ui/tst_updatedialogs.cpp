/*
 * Shows the update offer and the download progress in a real Qt Quick window and checks where
 * their items lie and which are visible. Before a test, a client, a theme and an updater are built
 * against the fixture's server, the last two are handed to QML, and both dialogs are created in a
 * view. A test then sizes and shows the view, opens a dialog by calling it or by starting a
 * download, and finds its items by object name.
 */
#include "ClientHarness.h"
#include "FixtureTestCase.h"
#include "app/QmlPlugins.h"
#include "appearance/ThemeProvider.h"
#include "service/AppUpdater.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Opens nothing and returns an empty optional, so a finished download starts no installation on
// the machine that runs the tests.
class NoInstaller : public PackageInstaller
{
public:
    std::optional<QString> open(const QString&) override { return std::nullopt; }
};

// Walks the visual tree depth first, the root included, and returns the first match, or null when
// no item has the name. The root must not be null.
QQuickItem* find(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}

// Both dialogs as the main window holds them.
const QByteArray host = R"(
import QtQuick
Item {
    UpdateOfferDialog { objectName: "offerDialog" }
    UpdateProgressDialog {}
}
)";
} // namespace

// The update's dialogs in a window of a phone's and of a desktop's size: long release notes scroll
// inside the offer while its buttons stay on screen; an optional update's download has "Отмена", which
// stops it, and a mandatory one's has not.
class TestUpdateDialogs : public FixtureTestCase
{
    Q_OBJECT

    std::unique_ptr<ClientHarness> _client;
    std::unique_ptr<ThemeProvider> _theme;
    std::unique_ptr<AppUpdater> _updater;
    std::unique_ptr<QQuickView> _view;

    QQuickItem* item(const QString& name) { return find(_view->contentItem(), name); }
    // The item's whole rectangle lies inside the window.
    bool onScreen(QQuickItem* target) const
    {
        // Scene coordinates start at the window's top left corner, so the mapped rectangle is held
        // against the view's size at 0,0. Touching an edge counts as inside.
        const QRectF rect = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        return target->isVisible() && QRectF(0, 0, _view->width(), _view->height()).contains(rect);
    }
    // The parsed result is dereferenced at once, so the answer must stay one that fromJson
    // accepts. Its relative url is the path the download test scripts on the server.
    UpdateInfo offer(const QString& notes, bool mandatory)
    {
        const QJsonObject answer{
            {u"version_code"_s, 2},      {u"version_name"_s, u"2.0"_s},    {u"notes"_s, notes},
            {u"mandatory"_s, mandatory}, {u"url"_s, u"/update/app.deb"_s}, {u"sha256"_s, QString(64, u'0')}};
        return *UpdateInfo::fromJson(answer, _server->baseUrl());
    }

private slots:
    // The style has to be chosen before the first Controls type is loaded, hence once here and not
    // in init().
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
    void init()
    {
        // A view that throws still draws: any QML warning fails.
        QTest::failOnWarning(QRegularExpression(uR"(TypeError|ReferenceError|invalid context|\.qml:\d+)"_s));
        setUp();
        _client = std::make_unique<ClientHarness>(_dir->filePath(u"store.sqlite"_s), _server->baseUrl(),
                                                  ClientHarness::Setup{});
        _client->waitReady();
        _theme = std::make_unique<ThemeProvider>(_client->store.get());
        AppUpdater::Options options{1, _dir->filePath(u"updates"_s)};
        // The offers built by offer() carry no signature.
        options.signatureRequired = false;
        _updater =
            std::make_unique<AppUpdater>(_client->api.get(), &_client->shared.addresses, _client->store.get(),
                                         std::make_unique<NoInstaller>(), options);
        // Both pointers are set before the component is created, so that bindings evaluated during
        // creation already find them.
        QmlRootInstance<ThemeProvider>::instance = _theme.get();
        QmlRootInstance<AppUpdater>::instance = _updater.get();

        _view = std::make_unique<QQuickView>();
        _view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(_view->engine());
        // The host exists only in memory. Its address lies in the module's directory, which lets
        // the dialog types resolve without an import of the module.
        component.setData(host, QUrl(u"qrc:/Sonvira/UpdateDialogsHost.qml"_s));
        QObject* root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        _view->setContent(component.url(), &component, root);
    }
    void cleanup()
    {
        // Users go before what they use: the view's bindings read the theme and the updater, and
        // these two were given raw pointers into the client.
        _view.reset();
        _updater.reset();
        _theme.reset();
        _client.reset();
        tearDown();
    }

    void longNotesScrollAndTheButtonsStayOnScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("notesLength");
        QTest::addColumn<bool>("scrolls");
        // 1024 * 1024 / 11 gives 95325 repeats of the word and its space; the 40 of the last row
        // gives 3, or 33 characters.
        QTest::newRow("phone, a megabyte of notes") << QSize(390, 844) << 1024 * 1024 << true;
        QTest::newRow("desktop, a megabyte of notes") << QSize(1280, 800) << 1024 * 1024 << true;
        QTest::newRow("phone, a line of notes") << QSize(390, 844) << 40 << false;
    }
    void longNotesScrollAndTheButtonsStayOnScreen()
    {
        QFETCH(QSize, size);
        QFETCH(int, notesLength);
        QFETCH(bool, scrolls);
        _view->resize(size);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        // Words of ten letters, as notes are written.
        const QString notes = QString(u"обновление "_s).repeated(notesLength / 11);
        // Searched among QObject children, since find() sees visual items only and would miss a
        // dialog that is not an item itself.
        QObject* dialog = _view->rootObject()->findChild<QObject*>(u"offerDialog"_s);
        QVERIFY(QMetaObject::invokeMethod(dialog, "offer",
                                          Q_ARG(QVariant, QVariant::fromValue(offer(notes, false)))));
        // The lookup gives null until the dialog has built its content, so it is tested before
        // onScreen() dereferences it, and both are retried.
        QTRY_VERIFY(item(u"updateNow"_s) && onScreen(item(u"updateNow"_s)));
        QTRY_VERIFY(onScreen(item(u"updateLater"_s)));
        QQuickItem* area = item(u"updateNotes"_s);
        QVERIFY(onScreen(area));
        QCOMPARE(area->property("contentHeight").toReal() > area->height(), scrolls);
        // Short notes take exactly the height of their text, with no blank space below.
        if (!scrolls)
            QCOMPARE(area->property("contentHeight").toReal(), area->height());
    }

    void onlyAnOptionalDownloadHasCancel_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("optional") << false;
        QTest::newRow("mandatory") << true;
    }
    void onlyAnOptionalDownloadHasCancel()
    {
        QFETCH(bool, mandatory);
        _view->resize(390, 844);
        _view->show();
        QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
        // A body that takes a while, so that the dialog stays up.
        HttpFixture::Answer slow;
        // 32768 bytes in pieces of 512 make 64 pieces, 20 ms apart: about 1.3 s of download.
        slow.body = QByteArray(32 * 1024, 'p');
        slow.trickleBytes = 512;
        slow.trickleEveryMs = 20;
        _server->script("/update/app.deb", slow);
        // The coroutine runs on in the event loop while the test looks at the dialog. Its end is
        // seen through downloading(), so the continuation is empty.
        QCoro::connect(_updater->downloadAndInstall(offer(u"Исправления"_s, mandatory)), this, [] {});
        QTRY_VERIFY(item(u"updatePercent"_s) && onScreen(item(u"updatePercent"_s)));
        QQuickItem* cancel = item(u"updateCancel"_s);
        QCOMPARE(cancel->isVisible(), !mandatory);
        if (mandatory) {
            // Nothing can stop this download, so the test waits it out; otherwise cleanup would
            // destroy the updater in the middle of it.
            QTRY_VERIFY_WITH_TIMEOUT(!_updater->downloading(), 10000);
            return;
        }
        QVERIFY(onScreen(cancel));
        // The click goes through the window at the button's centre, so an item lying over the
        // button would catch it.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                          cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
        QTRY_VERIFY(!_updater->downloading());
        // The dialog may drop its content or just hide it; either counts as closed.
        QTRY_VERIFY(!item(u"updatePercent"_s) || !item(u"updatePercent"_s)->isVisible());
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "tst_updatedialogs.moc"
