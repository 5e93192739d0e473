/*
 * Serves lyrics lines as rows of text and time, and swaps them all in one model reset when
 * different lines are set.
 */
#include "ui/lyrics/LyricLinesModel.h"

#include <cmath>

int LyricLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_lines.size());
}

QVariant LyricLinesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LyricLine& line = _lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return line.text;
    // For example, 12.3456 s gives 12346.
    case TimeMsRole:
        // A tap seeks to the line's time in whole milliseconds, rounded to the nearest.
        return qint64(std::llround(line.time * 1000.0));
    default:
        return {};
    }
}

QHash<int, QByteArray> LyricLinesModel::roleNames() const
{
    return {{TextRole, "text"}, {TimeMsRole, "timeMs"}};
}

void LyricLinesModel::setLines(QList<LyricLine> lines)
{
    // A reset makes views rebuild their rows, so equal lines stop here.
    if (_lines == lines)
        return;
    // Compared now, because the move below takes the contents of both lists' old state away.
    const bool countMoves = _lines.size() != lines.size();
    beginResetModel();
    _lines = std::move(lines);
    endResetModel();
    if (countMoves)
        emit countChanged();
}
