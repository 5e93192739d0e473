#pragma once

#include "Accounts.h"
#include "AttemptThrottle.h"
#include "Catalogue.h"
#include "CoverArt.h"
#include "Database.h"
#include "DevMailbox.h"
#include "Favorites.h"
#include "Friends.h"
#include "ImportJobs.h"
#include "Options.h"
#include "Profiles.h"
#include "SharedTracks.h"
#include "Updates.h"
#include "Wave.h"

#include <httplib.h>

namespace devservice {

// The whole service: its parts, and the routes that put them on HTTP.
class MusicService
{
public:
    // Opens (or creates) the database under options.dataDir; throws std::runtime_error on failure.
    MusicService(const Options& options, int port);

    // Registers every route and the error, exception and log handlers on the server.
    void install(httplib::Server& server);
    // The public half of the key the update offers are signed with, base64.
    std::string updatePublicKey() const { return _updateKey.publicKeyBase64(); }

    static constexpr std::size_t kMaxBody = 10 * 1024 * 1024;

private:
    void _installCatalogue(httplib::Server& server);
    void _installAccounts(httplib::Server& server);
    void _installSocial(httplib::Server& server);
    void _installFiles(httplib::Server& server);

    std::optional<std::int64_t> _userOf(const httplib::Request& req);
    std::int64_t _requireUser(const httplib::Request& req);
    void _serveAudio(const httplib::Request& req, httplib::Response& res, const CatalogueTrack& track);
    void _serveCover(httplib::Response& res, std::string_view artist, std::string_view title, int size);

    Options _options;
    Database _db;
    Catalogue _catalogue;
    CoverArt _covers;
    DevMailbox _mailbox;
    AttemptThrottle _attempts;
    Accounts _accounts;
    Favorites _favorites;
    SharedTracks _shared;
    Wave _wave;
    Friends _friends;
    Profiles _profiles;
    ImportJobs _imports;
    UpdateSigningKey _updateKey;
    Updates _updates;
};

} // namespace devservice
