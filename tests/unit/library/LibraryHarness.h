#pragma once

#include "FakeAudioPlayer.h"
#include "FakeCredentialStore.h"
#include "FixtureTestCase.h"
#include "SharedState.h"
#include "core/KeyValueStore.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QDir>
#include <QStandardPaths>

#include <qcorotask.h>

#include <memory>

// The shared objects as the root builds them, with the app data dir (and so the downloads root) in
// `dataDir`, talking to `base`; service requests give up after one second. A second harness on the same dir
// is the program started again.
class LibraryHarness
{
public:
    LibraryHarness(const QString& dataDir, QString base, DownloadsProvider::Options options = quick())
        : base(std::move(base)), shared([this] { return this->base; })
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataDir));
        store = std::make_unique<KeyValueStore>(dataDir + QStringLiteral("/store.sqlite"));
        player = std::make_unique<PlayerProvider>(shared.forPlayer(store.get()), new FakeAudioPlayer);
        api = std::make_unique<ApiService>(&shared.session, &shared.addresses, store.get(),
                                           std::make_unique<FakeCredentialStore>(),
                                           ServiceTimeouts{1000, 1000});
        downloads = std::make_unique<DownloadsProvider>(store.get(), &shared.addresses, options);
        likeService = std::make_unique<LikeService>(
            LikeService::Shared{store.get(), &shared.session, &shared.likes, api.get(), downloads.get()});
        likeService->setPlayingTrackLookup([this](const QString& id) { return player->trackFor(id); });
        QCoro::waitFor(api->ready());
    }

    ~LibraryHarness()
    {
        likeService.reset();
        downloads.reset();
        api.reset();
        player.reset();
        QCoro::waitFor(store->flush());
    }

    // Downloads stall out after 1.5 s instead of 30 s.
    static DownloadsProvider::Options quick() { return {std::chrono::milliseconds(1500)}; }

    void init()
    {
        QCoro::waitFor(likeService->init());
        QCoro::waitFor(downloads->init());
    }
    void signIn(const QString& name) { player->session()->setLoggedIn(true, name); }
    void download(const Track& track) { QCoro::waitFor(downloads->download(track, api.get())); }
    QString root() const { return downloads->root().value_or(QString()); }

    QString base;
    SharedState shared;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<PlayerProvider> player;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<DownloadsProvider> downloads;
    std::unique_ptr<LikeService> likeService;
};

// A fixture test case with the shared objects started on its data dir and service.
class LibraryTestCase : public FixtureTestCase
{
protected:
    std::unique_ptr<LibraryHarness> _app;

    void tearDown()
    {
        _app.reset();
        FixtureTestCase::tearDown();
    }
    // Every path the tests do not script answers with a few bytes.
    void answerUnscriptedWithBytes()
    {
        HttpFixture::Answer file;
        file.body = "bytes";
        _server->setDefaultAnswer(file);
    }
    // The program started (again) on the same data.
    LibraryHarness& start()
    {
        _app.reset();
        _app = std::make_unique<LibraryHarness>(_dir->path(), _server->baseUrl());
        _app->init();
        return *_app;
    }
};
