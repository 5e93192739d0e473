#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One line of the in-app event log.
class LogEntry
{
    Q_GADGET
    QML_VALUE_TYPE(logEntry)
    Q_PROPERTY(QDateTime time MEMBER time CONSTANT)
    Q_PROPERTY(Level level MEMBER level CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)

public:
    enum class Level { Debug, Info, Warning, Error };
    Q_ENUM(Level)

    QDateTime time;
    Level level = Level::Info;
    QString category; // short: "player", "api", "downloads", …
    QString message;  // never a cookie, password, code or token
};
