/*
 * Answers who the player is from fixed values and passes Raise and Quit on to the session. As the
 * properties are declared constant, nothing here announces a change; the session pointer is used
 * only by the two commands.
 */
#include "platform/MprisRootAdaptor.h"

#include "platform/DeepLink.h"
#include "platform/MediaSession.h"

using namespace Qt::StringLiterals;

MprisRootAdaptor::MprisRootAdaptor(QObject* object, MediaSession* session)
    : QDBusAbstractAdaptor(object), _session(session)
{
}

QString MprisRootAdaptor::identity() const
{
    return u"Sonvira"_s;
}

// The desktop entry the program installs (dist/linux), without ".desktop".
QString MprisRootAdaptor::desktopEntry() const
{
    return u"org.sonvira.Sonvira"_s;
}

QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    return {QString(DeepLink::kScheme), QStringLiteral("file")};
}

void MprisRootAdaptor::Raise()
{
    _session->raise();
}

void MprisRootAdaptor::Quit()
{
    _session->quit();
}
