#pragma once

#include <QString>
#include <QUrl>

namespace uri {

// One URI component: everything but ASCII letters, digits and - _ . ! ~ * ' ( ) is written as the
// percent-encoded bytes of its UTF-8 form (a space as %20).
inline QString component(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!~*'()"));
}

} // namespace uri
