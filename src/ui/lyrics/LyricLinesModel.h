#pragma once

#include "playback/LyricLine.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// Lyrics lines as list rows for the lyrics views. The rows change only when other lines are set,
// never with the position: which line is current is a value of the model that owns the lines.
class LyricLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a lyrics model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, TimeMsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LyricLine>& lines() const { return _lines; }
    // Replaces the rows; setting the same lines again changes nothing.
    void setLines(QList<LyricLine> lines);

signals:
    void countChanged();

private:
    QList<LyricLine> _lines;
};
