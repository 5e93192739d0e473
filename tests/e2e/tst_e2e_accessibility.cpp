#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// A signed-in listener on a wide window, read the way a screen reader reads it: through the AT-SPI
// bus of the test's own session bus, on a real X display. And the same controls from the keyboard.
class TestE2eAccessibility : public SignedInAppTest
{
    Q_OBJECT

    QObject* shellState() { return object(u"desktopShellState"_s); }

    // The window's showing accessibility tree as the accessibility bus gives it to a screen reader.
    QJsonArray readTreeOnce()
    {
        QProcess reader;
        QSignalSpy finished(&reader, &QProcess::finished);
        reader.start(u"/usr/bin/python3"_s, {QStringLiteral(SONVIRA_ACCESSIBLE_TREE_SCRIPT),
                                             QString::number(QCoreApplication::applicationPid())});
        // The program answers the reader's questions from its own event loop, which must keep running.
        if (!finished.wait(90000))
            return {};
        const QByteArray errors = reader.readAllStandardError();
        if (reader.exitCode() != 0)
            qWarning().noquote() << "accessibility reader:" << errors;
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    }
    // The program joins the accessibility bus once the first reader has started that bus.
    QJsonArray readTree()
    {
        QJsonArray tree;
        const QDeadlineTimer deadline(30000);
        while (tree.isEmpty() && !deadline.hasExpired())
            tree = readTreeOnce();
        return tree;
    }

    // The tree once it shows every wanted "role|name" node, or as it is after 10 s: a screen that was
    // just shown reaches the bus a moment later.
    QJsonArray readTreeShowing(const QStringList& wanted)
    {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            const QJsonArray tree = readTree();
            const bool all = std::all_of(wanted.cbegin(), wanted.cend(), [&tree](const QString& node) {
                const QStringList parts = node.split(u'|');
                return !findNode(tree, parts[0], parts[1]).isEmpty();
            });
            if (all || deadline.hasExpired())
                return tree;
        }
    }

    static bool pressable(const QJsonObject& node)
    {
        const QJsonArray actions = node.value("actions"_L1).toArray();
        return actions.contains("Press"_L1) || actions.contains("Toggle"_L1) ||
               actions.contains("Increase"_L1);
    }

    static QJsonObject findNode(const QJsonArray& tree, const QString& role, const QString& name)
    {
        for (const QJsonValue& value : tree) {
            const QJsonObject node = value.toObject();
            const QString nodeRole = node.value("role"_L1).toString();
            if ((role == u"*"_s || nodeRole == role) && node.value("name"_L1).toString() == name)
                return node;
        }
        return {};
    }

    // Items in the window whose pointer handling takes a left click or a tap.
    static void collectTapAreas(QQuickItem* item, QList<QQuickItem*>& controls)
    {
        if (!item->isVisible() || !item->isEnabled())
            return;
        const QByteArray type = item->metaObject()->className();
        if (type == "QQuickMouseArea" && item->parentItem() &&
            (item->property("acceptedButtons").toInt() & Qt::LeftButton))
            controls.append(item->parentItem());
        for (QObject* child : item->children()) {
            if (QByteArray(child->metaObject()->className()) == "QQuickTapHandler" &&
                child->property("enabled").toBool())
                controls.append(item);
        }
        for (QQuickItem* child : item->childItems())
            collectTapAreas(child, controls);
    }

    // A press target beside the tap area, or a control that takes the focus itself (a slider).
    static bool hasPressTarget(QQuickItem* control)
    {
        if (control->activeFocusOnTab())
            return true;
        const QList<QQuickItem*> children = control->childItems();
        return std::any_of(children.cbegin(), children.cend(), [](QQuickItem* child) {
            return QByteArray(child->metaObject()->className()).startsWith("PressTarget");
        });
    }

    void showPlayer(bool open)
    {
        shellState()->setProperty("playerOpen", open);
        QTRY_COMPARE(item(u"playerViewClose"_s)->isVisible(), open);
        QTRY_COMPARE(item(u"playerBar"_s)->isVisible(), !open);
    }
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() ? found : nullptr;
    }
    // The tab at its own screen, with the pages pushed over it gone back from.
    void showTab(int tab)
    {
        _app->setTabRequest(tab);
        QObject* stack = nullptr;
        QTRY_VERIFY((stack = object(u"tabStack%1"_s.arg(tab))) && stack->property("busy").toBool() == false);
        while (stack->property("depth").toInt() > 1) {
            const int depth = stack->property("depth").toInt();
            key(Qt::Key_Left, Qt::AltModifier);
            QTRY_VERIFY(stack->property("depth").toInt() < depth);
            QTRY_VERIFY(!stack->property("busy").toBool());
        }
    }
    // One of the screens a listener reaches, reached as a listener does, with whatever was opened
    // for the screen before closed again: "home", "player", "library0" to "library2" (the
    // segments), "profile", "editor" (the profile editor), "friends", "requests" (the sheet of the
    // friend requests) and "settings" (the sleep timer and the log opened).
    void show(const QString& screen)
    {
        if (QObject* requests = object(u"friendRequests"_s); requests && requests->property("shown").toBool()) {
            click(item(u"friendRequestsClose"_s));
            QTRY_VERIFY(!requests->property("shown").toBool());
        }
        showPlayer(false);
        if (screen == "home"_L1 || screen == "player"_L1) {
            showTab(0);
            showPlayer(screen == "player"_L1);
        } else if (screen.startsWith("library"_L1)) {
            showTab(1);
            const int segment = screen.back().digitValue();
            click(item(u"librarySegment%1"_s.arg(segment)));
            QTRY_COMPARE(item(u"libraryScreen"_s)->property("segment").toInt(), segment);
        } else if (screen == "profile"_L1 || screen == "editor"_L1) {
            showTab(2);
            QTRY_VERIFY(shown(u"editProfileButton"_s));
            if (screen == "editor"_L1) {
                click(item(u"editProfileButton"_s));
                QTRY_VERIFY(shown(u"editSave"_s));
                QTRY_VERIFY(!object(u"tabStack2"_s)->property("busy").toBool());
            }
        } else if (screen == "friends"_L1 || screen == "requests"_L1) {
            showTab(3);
            QTRY_VERIFY(shown(u"friendsAddButton"_s));
            if (screen == "requests"_L1) {
                click(item(u"friendsAddButton"_s));
                QTRY_VERIFY(object(u"friendRequests"_s)->property("opened").toBool());
            }
        } else if (screen == "settings"_L1) {
            showTab(4);
            QTRY_VERIFY(shown(u"sleepTimerHeader"_s));
            if (!object(u"settingsModel"_s)->property("expanded").toBool())
                click(item(u"sleepTimerHeader"_s));
            QTRY_VERIFY(shown(u"dialArea"_s));
            if (!object(u"logsCard"_s)->property("expanded").toBool()) {
                // The log is at the page's foot: the page is scrolled to it, then it is opened.
                QQuickItem* page = item(u"settingsPage"_s);
                QQuickItem* header = item(u"logsHeader"_s);
                const qreal top = header->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF()).y();
                const qreal largest = page->property("contentHeight").toReal() - page->height();
                page->setProperty("contentY", qBound(0.0, top - page->height() / 2, qMax(0.0, largest)));
                click(header);
                QTRY_VERIFY(object(u"logsCard"_s)->property("expanded").toBool());
            }
        }
    }

private slots:
    void initTestCase()
    {
        startSignedIn(u"vera"_s, QSize(1280, 800));
        if (QTest::currentTestFailed())
            return;
        auto* home = qobject_cast<QAbstractItemModel*>(object(u"homeModel"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home && home->rowCount() > 2, 8000);
        // A like, so that the likes have a row and their buttons.
        const Track liked = home->data(home->index(0, 0), home->roleNames().key("track")).value<Track>();
        _app->likes()->toggleFavorite(liked.id(), liked);
        QVERIFY(QCoro::waitFor(_app->api()->toggleFavorite(liked)).value_or(false));
        QVERIFY(QMetaObject::invokeMethod(home, "play", Q_ARG(int, 1)));
        QTRY_VERIFY(_app->player()->currentIndex() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(_app->player()->playing(), 8000);
        _app->window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(_app->window()));
    }
    void cleanupTestCase() { _app.reset(); }

    void everyPressableNodeHasARoleAndAName_data()
    {
        QTest::addColumn<QString>("screen");
        // "role|name" of nodes a listener needs on that screen ("*" stands for any role).
        QTest::addColumn<QStringList>("expected");
        const QStringList transport{
            u"push button|Пауза"_s,    u"push button|Следующий трек"_s, u"push button|Предыдущий трек"_s,
            u"push button|Нравится"_s, u"push button|Перемешать"_s,     u"push button|Повтор"_s,
            u"slider|Громкость"_s,     u"slider|Позиция в треке"_s};
        const QStringList tabs{u"page tab|Главная"_s, u"page tab|Любимое"_s, u"page tab|Профиль"_s,
                               u"page tab|Друзья"_s, u"page tab|Настройки"_s};
        QTest::newRow("home and player bar")
            << u"home"_s
            << transport + tabs + QStringList{u"push button|Открыть плеер"_s, u"push button|Слушать"_s,
                                              u"*|Поиск треков и артистов"_s};
        QTest::newRow("full player") << u"player"_s << transport + QStringList{u"push button|Свернуть плеер"_s};
        QTest::newRow("likes") << u"library0"_s
                               << tabs + QStringList{u"page tab|Скачанные"_s,
                                                     u"page tab|Устройство"_s, u"push button|Обновить избранное"_s,
                                                     u"push button|Слушать всё"_s,
                                                     u"push button|Перемешать и слушать"_s};
        QTest::newRow("downloads") << u"library1"_s << tabs + QStringList{u"push button|Обновить скачанные"_s};
        QTest::newRow("this computer")
            << u"library2"_s << tabs + QStringList{u"push button|Обновить музыку на устройстве"_s};
        QTest::newRow("profile") << u"profile"_s << tabs + QStringList{u"push button|Редактировать профиль"_s};
        QTest::newRow("profile editor")
            << u"editor"_s
            << QStringList{u"push button|Выбрать баннер"_s, u"push button|Выбрать фото"_s,
                           u"push button|Сохранить"_s};
        QTest::newRow("friends") << u"friends"_s << tabs + QStringList{u"push button|Заявки в друзья"_s};
        QTest::newRow("friend requests")
            << u"requests"_s
            << QStringList{u"push button|Отправить"_s, u"push button|Обновить заявки"_s, u"push button|Закрыть"_s,
                           u"*|Входящие · 0"_s, u"*|Отправленные · 0"_s};
        QTest::newRow("settings cards")
            << u"settings"_s
            << tabs + QStringList{u"slider|Минуты таймера сна"_s, u"push button|Запустить на 15 мин"_s,
                                  u"*|Журнал событий"_s};
    }

    void everyPressableNodeHasARoleAndAName()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, expected);
        show(screen);

        const QJsonArray tree = readTreeShowing(expected);
        QVERIFY2(!tree.isEmpty(), "the program is not on the accessibility bus");
        QStringList pressables;
        for (const QJsonValue& value : tree) {
            const QJsonObject node = value.toObject();
            if (!pressable(node))
                continue;
            pressables.append(node.value("role"_L1).toString() + u'|' + node.value("name"_L1).toString());
            const QString where = QJsonDocument(node).toJson(QJsonDocument::Compact);
            QVERIFY2(!node.value("name"_L1).toString().trimmed().isEmpty(),
                     qPrintable(u"no name: "_s + where));
            QVERIFY2(!QStringList({u"unknown"_s, u"filler"_s, u"panel"_s, u"redundant object"_s})
                          .contains(node.value("role"_L1).toString()),
                     qPrintable(u"no role: "_s + where));
        }
        for (const QString& wanted : expected) {
            const QStringList parts = wanted.split(u'|');
            QVERIFY2(!findNode(tree, parts[0], parts[1]).isEmpty(),
                     qPrintable(u"missing: "_s + wanted + u" among "_s + pressables.join(u", "_s)));
        }

        // A row speaks "title — artist", and the volume slider carries the player's volume.
        const Track current = _app->player()->current();
        if (screen == "home"_L1)
            QVERIFY2(!findNode(tree, u"list item"_s, current.title() + u" — "_s + current.artist()).isEmpty(),
                     qPrintable(current.title()));
        const QJsonObject volume = findNode(tree, u"slider"_s, u"Громкость"_s);
        QCOMPARE(volume.value("value"_L1).toDouble(), _app->player()->volume());
    }

    // Whatever a pointer can press on these screens, the keyboard and a screen reader can reach too.
    void everyTapAreaHasAPressTarget_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char* screen : {"home", "player", "library0", "library1", "library2", "profile", "editor",
                                   "friends", "requests", "settings"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }

    void everyTapAreaHasAPressTarget()
    {
        QFETCH(QString, screen);
        show(screen);
        QList<QQuickItem*> controls;
        collectTapAreas(_app->window()->contentItem(), controls);
        QVERIFY(controls.size() > 10);
        for (QQuickItem* control : std::as_const(controls)) {
            QVERIFY2(hasPressTarget(control),
                     qPrintable(QString::fromLatin1(control->metaObject()->className()) + u" "_s +
                                control->objectName()));
        }
    }

    // Tab walks the sidebar, then the page, then the player bar, showing a ring on each stop; Enter
    // and Space press the focused control and not the window's play key.
    void theKeyboardReachesAndPressesTheControls()
    {
        show(u"home"_s);
        QQuickWindow* window = _app->window();
        QStringList stops;
        QList<QQuickItem*> seen;
        for (int i = 0; i < 400; ++i) {
            key(Qt::Key_Tab);
            QQuickItem* focused = window->activeFocusItem();
            QVERIFY(focused);
            if (seen.contains(focused))
                break;
            seen.append(focused);
            if (auto* ring = focused->findChild<QQuickItem*>(u"focusRing"_s))
                QVERIFY2(ring->isVisible(), qPrintable(focused->property("name").toString()));
            stops.append(focused->property("name").toString());
        }
        const qsizetype firstTab = stops.indexOf(u"Главная"_s);
        const qsizetype listen = stops.indexOf(u"Слушать"_s);
        const qsizetype next = stops.lastIndexOf(u"Следующий трек"_s);
        QVERIFY2(firstTab >= 0 && listen > firstTab && next > listen, qPrintable(stops.join(u", "_s)));

        // Space on "next" moves to the next track and leaves playback running.
        while (window->activeFocusItem()->property("name").toString() != u"Следующий трек"_s)
            key(Qt::Key_Tab);
        const int before = _app->player()->currentIndex();
        key(Qt::Key_Space);
        QTRY_COMPARE(_app->player()->currentIndex(), before + 1);
        QVERIFY(_app->player()->playing());

        // Enter on the play button pauses.
        while (window->activeFocusItem()->property("name").toString() != u"Пауза"_s)
            key(Qt::Key_Tab, Qt::ShiftModifier);
        key(Qt::Key_Return);
        QTRY_VERIFY(!_app->player()->playing());
    }
};

QTEST_MAIN(TestE2eAccessibility)
#include "tst_e2e_accessibility.moc"
