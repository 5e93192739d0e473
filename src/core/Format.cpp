#include "core/Format.h"

using namespace Qt::StringLiterals;

QString fmtDuration(qint64 ms)
{
    const qint64 seconds = ms > 0 ? ms / 1000 : 0;
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}
