#pragma once

#include "library/DownloadTask.h"
#include "library/DownloadsProvider.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The running downloads as list rows, in the order they were started. A progress step changes
// only the progress of its row; a download that starts or ends changes the rows.
class DownloadTasksModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(
        DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY downloadsChanged REQUIRED)

public:
    enum Role { TrackRole = Qt::UserRole + 1, TrackIdRole, ProgressRole, StatusRole };
    Q_ENUM(Role)

    explicit DownloadTasksModel(QObject* parent = nullptr);

    // "Загрузка…" below one percent, else "Загрузка " with the whole percent.
    static QString statusText(double progress);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);

signals:
    void countChanged();
    void downloadsChanged();

private:
    void _take();

    QPointer<DownloadsProvider> _downloads;
    QList<DownloadTask> _tasks;
};
