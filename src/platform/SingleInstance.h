#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QLocalServer;

// One running program per user: a second start hands its link to the running one over a local
// socket that only this user can reach, and exits. The running one announces such links.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // Becomes the running instance (true), or, when another one runs, hands it `link` (may be
    // empty: the other one is just asked to stay) and returns false.
    bool start(const QString& link);

    static QString defaultName();

    // The links of the whole lines a second start has sent so far (trimmed, blank ones left out);
    // none when more is waiting than a link can be, and the connection is to be dropped.
    static std::optional<QStringList> readLinks(QIODevice& message);

signals:
    void linkReceived(const QString& link);

private:
    void accept();

    QString _name;
    QLocalServer* _server = nullptr;
};
