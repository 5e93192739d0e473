#include "SignedInAppTest.h"
#include "app/QmlPlugins.h"
#include "appearance/ThemeProvider.h"
#include "ui/CoverImage.h"

#include <QImage>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

// Two listeners on the local music service: one in the app, the other through the service's own
// HTTP API. A friend request goes out from the app and is accepted by the other; each sees the
// other as a friend, the friend's public profile opens over the friends tab and back leaves it;
// the photo picker (Qt's own file dialog here) has a readable title, and a profile edit with a
// picked picture shows the new avatar.
class TestE2eSocial : public SignedInAppTest
{
    Q_OBJECT

    std::unique_ptr<ServiceClient> _boris;

    QObject* shell() { return object(u"shell"_s); }
    QObject* stack() { return shell()->property("stack").value<QObject*>(); }
    int depth() { return stack()->property("depth").toInt(); }
    // The page stack ignores input while a page slides in or out.
    bool settled() { return !stack()->property("busy").toBool(); }
    QObject* userList(const char* model, const char* list)
    {
        QObject* owner = object(QString::fromLatin1(model));
        return owner ? owner->property(list).value<QObject*>() : nullptr;
    }

    // The text item of a popup (a dialog, a menu) that shows exactly `text`, in the tree below `under`.
    static QQuickItem* popupText(QQuickItem* under, const QString& text, bool inPopup = false)
    {
        inPopup = inPopup || under->inherits("QQuickPopupItem");
        if (inPopup && under->inherits("QQuickText") && under->property("text").toString() == text)
            return under;
        for (QQuickItem* child : under->childItems()) {
            if (QQuickItem* found = popupText(child, text, inPopup))
                return found;
        }
        return nullptr;
    }
    // The colour of the nearest control's background that `item` lies on.
    static QColor backgroundBehind(QQuickItem* item)
    {
        for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
            if (auto* background = at->property("background").value<QQuickItem*>())
                return background->property("color").value<QColor>();
        }
        return {};
    }
    // The contrast ratio of two colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b)
    {
        const double la = ThemeProvider::relativeLuminance(a), lb = ThemeProvider::relativeLuminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

private slots:
    void initTestCase()
    {
        startSignedIn(u"anya"_s, QSize(1280, 800));
        _boris = std::make_unique<ServiceClient>(_service.baseUrl());
        QVERIFY(_boris->signUpWithoutEmail(u"boris"_s));
        QVERIFY(_boris->post(u"/api/profile"_s, {{"display_name", u"Борис"_s}, {"bio", u"Люблю джаз"_s}})
                    .error()
                    .isEmpty());
    }
    void cleanupTestCase() { _app.reset(); }

    void aRequestAcceptedByTheOtherMakesThemFriends()
    {
        _app->setTabRequest(3);
        QTRY_VERIFY(item(u"friendsAddButton"_s) && item(u"friendsAddButton"_s)->isVisible());
        QTRY_COMPARE(item(u"friendsCount"_s)->property("text").toString(), u"Пока никого"_s);
        click(item(u"friendsAddButton"_s));
        QTRY_VERIFY(item(u"friendNameInput"_s) && item(u"friendNameInput"_s)->isVisible());
        QTRY_VERIFY(object(u"friendRequests"_s)->property("opened").toBool());
        // On the desktop the requests are a dialog in the middle of the window, at most 520 wide.
        QObject* dialog = object(u"friendRequestsDialog"_s);
        QVERIFY(dialog->property("visible").toBool());
        QVERIFY(!object(u"friendRequestsSheet"_s)->property("visible").toBool());
        const qreal width = dialog->property("width").toReal();
        QVERIFY(width <= 520);
        QCOMPARE(dialog->property("x").toReal(), (1280 - width) / 2);
        QCOMPARE(dialog->property("y").toReal(), (800 - dialog->property("height").toReal()) / 2);

        const qreal rowsTop = item(u"friendRequestsList"_s)->mapToScene(QPointF()).y();
        click(item(u"friendNameInput"_s));
        item(u"friendNameInput"_s)->setProperty("text", u"  boris "_s);
        click(item(u"friendSendButton"_s));
        QTRY_COMPARE(item(u"friendRequestsStatus"_s)->property("text").toString(),
                     u"Заявка отправлена: boris"_s);
        // The message takes a line kept for it: the rows stay under the pointer.
        QCOMPARE(item(u"friendRequestsList"_s)->mapToScene(QPointF()).y(), rowsTop);
        QTRY_COMPARE(userList("friendRequestsModel", "outgoing")->property("count").toInt(), 1);
        QCOMPARE(item(u"friendNameInput"_s)->property("text").toString(), QString());

        // Boris sees the request and accepts it.
        QCOMPARE(usernames(_boris->get(u"/api/friends"_s).json.value("incoming"_L1)), QStringList{u"anya"_s});
        QVERIFY(_boris->post(u"/api/friends/respond"_s, {{"username", "anya"}, {"accept", true}})
                    .error()
                    .isEmpty());
        QCOMPARE(usernames(_boris->get(u"/api/friends"_s).json.value("friends"_L1)), QStringList{u"anya"_s});

        // Closing the sheet reloads the tab: Boris is a friend.
        click(item(u"friendRequestsClose"_s));
        QTRY_COMPARE(item(u"friendsCount"_s)->property("text").toString(), u"1 друг"_s);
    }

    void theFriendsPublicProfileOpensAndBackLeavesIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("back");
        QTest::newRow("desktop, Escape") << QSize(1280, 800) << int(Qt::Key_Escape);
        QTest::newRow("phone, Alt+Left") << QSize(390, 844) << int(Qt::Key_Left);
        QTest::newRow("desktop, mouse back button") << QSize(1280, 800) << -1;
    }
    void theFriendsPublicProfileOpensAndBackLeavesIt()
    {
        QFETCH(QSize, size);
        QFETCH(int, back);
        _app->window()->resize(size);
        _app->setTabRequest(3);
        QQuickItem* list = item(u"friendsList"_s);
        QTRY_VERIFY(list && list->isVisible());
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = [&]() -> QQuickItem* {
            for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems())
                if (child->property("username").toString() == u"boris")
                    return child;
            return nullptr;
        }()));
        QTRY_VERIFY(card->isVisible() && card->width() > 0 && settled());
        clickAt(card, QPointF(80, card->height() / 2));
        QTRY_COMPARE(depth(), 2);
        QTRY_COMPARE(item(u"publicProfileName"_s) ? item(u"publicProfileName"_s)->property("text").toString()
                                                  : QString(),
                     u"Борис"_s);
        QTRY_VERIFY(item(u"publicProfileTotals"_s)->isVisible());
        QVERIFY(!item(u"publicProfilePrivate"_s)->isVisible());

        // Another tab keeps this tab's page; coming back shows it again.
        _app->setTabRequest(0);
        QCOMPARE(depth(), 1);
        _app->setTabRequest(3);
        QCOMPARE(depth(), 2);

        if (back == -1)
            QTest::mouseClick(_app->window(), Qt::BackButton, {},
                              QPoint(size.width() / 2, size.height() / 2));
        else
            key(Qt::Key(back), back == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier);
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(shell()->property("tab").toInt(), 3);
    }

    void aProfileEditWithAPickedPictureShowsTheNewAvatar()
    {
        _app->window()->resize(1280, 800);
        _app->setTabRequest(2);
        QTRY_VERIFY(item(u"editProfileButton"_s) && item(u"editProfileButton"_s)->isVisible());
        click(item(u"editProfileButton"_s));
        QTRY_COMPARE(depth(), 2);
        QObject* editor = nullptr;
        QTRY_VERIFY((editor = object(u"profileEditModel"_s)));

        // With no file chooser of the desktop's, the program's own opens, its title readable on its
        // background.
        QTRY_VERIFY(settled());
        click(item(u"editAvatar"_s));
        QQuickItem* title = nullptr;
        QTRY_VERIFY((title = popupText(_app->window()->contentItem(), u"Выбрать фото"_s)));
        QTRY_VERIFY(title->isVisible());
        const QColor header = backgroundBehind(title);
        QVERIFY(header.isValid());
        const QColor ink = title->property("color").value<QColor>();
        QVERIFY2(contrast(ink, header) >= 4.5, qPrintable(ink.name() + u" on "_s + header.name()));
        QTest::keyClick(_app->window(), Qt::Key_Escape);
        QTRY_VERIFY(!title->isVisible());

        // The picker's choice, handed in as the picker hands it.
        QImage picture(2400, 2400, QImage::Format_RGB32);
        picture.fill(QColor(200, 60, 90));
        const QString path = _data.filePath(u"me.png"_s);
        QVERIFY(picture.save(path, "PNG"));
        QMetaObject::invokeMethod(editor, "pickAvatar", Q_ARG(QUrl, QUrl::fromLocalFile(path)));
        QTRY_COMPARE(editor->property("pickedAvatar").toUrl(), QUrl::fromLocalFile(path));
        editor->setProperty("displayName", u"Аня К."_s);
        // "Сохранить" sits below the fold of an 800-pixel window: the model's save is what it runs.
        QMetaObject::invokeMethod(editor, "save");
        QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, 8000);

        QTRY_COMPARE(item(u"profileName"_s)->property("text").toString(), u"Аня К."_s);
        QObject* profile = object(u"profileModel"_s);
        QTRY_VERIFY(!profile->property("avatarUrl").toString().isEmpty());
        auto* avatar = item(u"profileAvatar"_s);
        CoverImage* image = avatar->findChild<CoverImage*>();
        QVERIFY(image);
        QTRY_COMPARE_WITH_TIMEOUT(image->status(), CoverImage::Status::Ready, 8000);

        // The service keeps what was sent: a picture within 1024×1024.
        const ServiceAnswer me =
            ServiceClient(_service.baseUrl()).get(profile->property("avatarUrl").toString());
        QImage stored;
        QVERIFY(stored.loadFromData(me.body));
        QCOMPARE(stored.size(), QSize(1024, 1024));
    }

    // Requests sent while the desktop's friends tab is away show, with the badge, when the listener
    // comes back to it; one sent while it is shown, on its refresh control (a pointer has no pull).
    void theFriendsTabShowsRequestsThatCameMeanwhile()
    {
        _app->window()->resize(1280, 800);
        _app->setTabRequest(3);
        QTRY_VERIFY(item(u"friendsRefreshButton"_s) && item(u"friendsRefreshButton"_s)->isVisible());
        QObject* friends = object(u"friendsModel"_s);
        QTRY_VERIFY(!friends->property("loading").toBool());
        QQuickItem* badge = item(u"friendsBadge"_s);
        QVERIFY(!badge->isVisible());
        const auto incoming = [&] { return userList("friendsModel", "incoming")->property("count").toInt(); };
        QCOMPARE(incoming(), 0);
        _app->setTabRequest(0);

        const auto sendRequest = [this](const QString& from) {
            ServiceClient other(_service.baseUrl());
            QVERIFY(other.signUpWithoutEmail(from));
            QVERIFY(other.post(u"/api/friends/request"_s, {{"username", "anya"}}).error().isEmpty());
        };
        sendRequest(u"cleo"_s);
        clickAt(item(u"navRow3"_s), QPointF(30, 22)); // where the collapsed sidebar shows its icon
        QTRY_COMPARE(incoming(), 1);
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->findChild<QQuickItem*>()->property("text").toString(), u"1"_s);

        sendRequest(u"dana"_s);
        QTRY_VERIFY(!friends->property("loading").toBool());
        click(item(u"friendsRefreshButton"_s));
        QTRY_COMPARE(incoming(), 2);
        QCOMPARE(badge->findChild<QQuickItem*>()->property("text").toString(), u"2"_s);
        QQuickItem* refresh = item(u"friendsRefreshButton"_s);
        QCOMPARE(refresh->property("name").toString(), u"Обновить"_s);
    }
};

QTEST_MAIN(TestE2eSocial)
#include "tst_e2e_social.moc"
