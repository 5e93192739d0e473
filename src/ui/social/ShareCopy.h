#pragma once

#include "core/Track.h"
#include "service/ApiService.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The desktop player view's share: the track's share text (title and link) goes to the clipboard,
// then copied() tells the view, if it still exists, to say so.
//
//   ShareCopy { api: ApiService; onCopied: … }
class ShareCopy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged REQUIRED)

public:
    static inline const QString copiedNotice = QStringLiteral("Название и ссылка скопированы");

    using QObject::QObject;

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);

    // Callers do not wait; nothing is reported when it fails.
    Q_INVOKABLE void copy(const Track& track);

signals:
    void apiChanged();
    void copied();

private:
    QCoro::Task<> _copy(Track track);

    QPointer<ApiService> _api;
};
