/*
 * Loads screen models from an in-process HTTP service that answers with the input, and aborts when
 * a model ends up with something a screen must not show. The first byte picks the model and the
 * status, and the rest becomes the scripted answer. The chosen method then creates a new model,
 * lets it load while the event loop runs, and checks its getters. Service, client and store are
 * kept between inputs, so the client is signed in again before each load.
 */
#include "ScreenAnswers.h"

#include "ClientHarness.h"
#include "HttpFixture.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "ui/settings/ImportModel.h"
#include "ui/social/FriendsModel.h"
#include "ui/social/ProfileModel.h"
#include "ui/social/PublicProfileModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void expect(bool holds, const char* what)
{
    if (!holds)
        qFatal("screen promise broken: %s", what);
}

// Runs the event loop until the condition holds; a screen that never settles is a broken promise.
void settle(const std::function<bool()>& done, const char* what)
{
    QDeadlineTimer deadline(10s);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // The condition is asked once more after the loop, so one that came true in the last round
    // passes even if the deadline has expired by then.
    expect(done(), what);
}

// Looks for the embedding and override controls, the isolates, the left-to-right and right-to-left
// marks and the Arabic letter mark. All of them fit in one UTF-16 unit, so no surrogate pairs need
// joining. A name such as "bob" followed by U+202E gives true.
bool hasBidiControls(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
            u == 0x061C)
            return true;
    }
    return false;
}

// A name a screen shows: never blank, never reordered by control characters.
void expectShownName(const QString& name)
{
    expect(!name.isEmpty(), "a shown name is not blank");
    expect(!hasBidiControls(name), "a shown name holds no reordering controls");
}

// The raw username only has to be non-empty; the rule against reordering controls applies to the
// shown name. An empty list passes, which is a normal result of a refused answer.
void expectRows(const UserListModel* list)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        expect(!list->data(index, UserListModel::UsernameRole).toString().isEmpty(), "a listed user has a name");
        expectShownName(list->data(index, UserListModel::ShownNameRole).toString());
        expect(!list->data(index, UserListModel::InitialRole).toString().isEmpty(), "a listed user has an initial");
        list->data(index, UserListModel::AvatarRole);
    }
}

class Screens
{
public:
    Screens()
        : _client(_dir.filePath(u"store.sqlite"_s), _server.baseUrl(), ClientHarness::Setup{}),
          _downloads(_client.store.get(), &_client.shared.addresses),
          _likes(LikeService::Shared{_client.store.get(), &_client.shared.session, &_client.shared.likes,
                                     _client.api.get(), &_downloads})
    {
        // Fixed answers for the routes that are not under test. Starting an import has to succeed
        // with a job, so that the model goes on to ask for the status that the input supplies.
        _server.script("/api/favorites", HttpFixture::Answer::json(R"({"favorites": []})"));
        _server.script("/api/import/yandex", HttpFixture::Answer::json(R"({"ok": true, "job": "j1"})"));
    }

    void read(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        // The two lowest bits pick the screen and bits 3 and 4 the status. For example, 10 gives
        // 10 % 4 = 2, the public profile, and 10 >> 3 = 1, status 400.
        const auto selector = static_cast<unsigned char>(bytes[0]);
        constexpr std::array statuses{200, 400, 404, 500};
        HttpFixture::Answer answer;
        answer.status = statuses[(selector >> 3) % statuses.size()];
        const QByteArray rest = bytes.mid(1);
        const qsizetype newline = rest.indexOf('\n');
        // Without a line break the input sets no Content-Type at all, which differs from a leading
        // line break, where the header is present but empty.
        if (newline >= 0) {
            answer.headers = {{"Content-Type", rest.left(newline)}};
            answer.body = rest.mid(newline + 1);
        } else {
            answer.body = rest;
        }
        // Every input starts from a signed-in listener, whatever the last answer did to the session.
        _client.signIn();
        switch (selector % 4) {
        case 0:
            friends(answer);
            break;
        case 1:
            ownProfile(answer);
            break;
        case 2:
            publicProfile(answer);
            break;
        case 3:
            importStatus(answer);
            break;
        }
    }

private:
    void friends(const HttpFixture::Answer& answer)
    {
        // The answer is scripted before the reload, because the request goes out while waitFor
        // runs. The checks below hold for error statuses too.
        _server.script("/api/friends", answer);
        FriendsModel model;
        model.setApi(_client.api.get());
        QCoro::waitFor(model.reload());
        expectRows(model.friends());
        expectRows(model.incoming());
        expect(!model.countText().isEmpty(), "the friends count is shown");
    }

    void ownProfile(const HttpFixture::Answer& answer)
    {
        _server.script("/api/auth/me", answer);
        ProfileModel model;
        model.setApi(_client.api.get());
        model.setSession(&_client.shared.session);
        QCoro::waitFor(model.reload());
        // Has to hold even when the answer was an error or held no user, so the model needs a
        // fallback name. The getters after it are called just to run them on what was read.
        expectShownName(model.shownName());
        model.handle();
        model.avatarUrl();
        model.bannerUrl();
        model.user();
    }

    void publicProfile(const HttpFixture::Answer& answer)
    {
        _server.script("/api/users/bob", answer);
        PublicProfileModel model;
        model.setApi(_client.api.get());
        model.setUsername(u"bob"_s);
        bool loaded = false;
        // Connected before load is called, so that a signal sent at once is not missed.
        QObject::connect(&model, &PublicProfileModel::loaded, [&loaded] { loaded = true; });
        model.load();
        settle([&loaded] { return loaded; }, "a profile load ends");
        expectShownName(model.shownName());
        expect(!model.listened().isEmpty(), "the listening time is shown");
        model.plays();
        model.favorites();
    }

    void importStatus(const HttpFixture::Answer& answer)
    {
        _server.script("/api/import/status", answer);
        ImportModel model;
        model.setApi(_client.api.get());
        model.setSession(&_client.shared.session);
        model.setLikes(&_likes);
        model.setPollInterval(0ms);
        // The server outlives this input and its count keeps growing, so progress is measured from
        // here. With 7 requests before, the wait ends at 9: the eighth fetched the answer, and the
        // ninth shows that the model has moved past it.
        const int before = _server.requestCount("/api/import/status");
        model.importByToken(u"token"_s);
        // The first status is read once the model asks again or stops following the job.
        settle([&] { return !model.running() || _server.requestCount("/api/import/status") >= before + 2; },
               "an import status is read");
        expect(!model.message().isEmpty(), "the import page says something");
        expect(model.total() >= 0 && model.done() >= 0 && model.matched() >= 0, "import counts are not negative");
        model.counts();
    }

    // The order matters: the client is built with a path in the folder and the server's address,
    // and the last two members hold pointers into the client.
    QTemporaryDir _dir;
    HttpFixture _server;
    ClientHarness _client;
    DownloadsProvider _downloads;
    LikeService _likes;
};

} // namespace

namespace FuzzReaders {

void readScreenAnswer(const QByteArray& bytes)
{
    static Screens* screens = new Screens; // leaked on purpose: readers may run until exit
    screens->read(bytes);
}

} // namespace FuzzReaders
