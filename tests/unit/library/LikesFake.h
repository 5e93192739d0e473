#pragma once

#include "HttpFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>

// The service's likes behind an HttpFixture: every POST /api/favorites/toggle flips the track's
// state and answers {"liked": …}, unless the track is set to be refused or to get no answer in time
// (the harness's client gives up after one second).
class LikesFake : public QObject
{
public:
    enum class Reply { Toggle, Refuse, Silent };

    explicit LikesFake(HttpFixture& server, int delayMs = 0)
    {
        connect(&server, &HttpFixture::requestReceived, this,
                [this, &server, delayMs](const HttpFixture::Request& r) {
                    if (r.path() != "/api/favorites/toggle")
                        return;
                    const QString id = QJsonDocument::fromJson(r.body)
                                           .object()
                                           .value(u"track")
                                           .toObject()
                                           .value(u"id")
                                           .toString();
                    toggled.append(id);
                    HttpFixture::Answer answer;
                    switch (replies.value(id, everyone)) {
                    case Reply::Toggle: {
                        const bool nowLiked = !liked.contains(id);
                        if (nowLiked)
                            liked.insert(id);
                        else
                            liked.remove(id);
                        answer =
                            HttpFixture::Answer::json(nowLiked ? R"({"liked":true})" : R"({"liked":false})");
                        break;
                    }
                    case Reply::Refuse:
                        answer = HttpFixture::Answer::json(R"({"error":"Нужно войти"})", 401);
                        break;
                    case Reply::Silent:
                        answer = HttpFixture::Answer::json(R"({"liked":true})");
                        answer.delayMs = 3000;
                        break;
                    }
                    answer.delayMs = std::max(answer.delayMs, delayMs);
                    server.script("POST", "/api/favorites/toggle", answer);
                });
    }

    QSet<QString> liked;
    QStringList toggled; // the ids of the toggle requests, in order
    Reply everyone = Reply::Toggle;
    QHash<QString, Reply> replies;
};
