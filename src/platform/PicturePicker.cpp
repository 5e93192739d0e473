/*
 * Runs one file chooser request at a time through the desktop portal. open() subscribes to the
 * request's Response signal and then makes the call without blocking; the call's reply matters
 * only when it is an error, and the choice itself arrives in _onResponse(). Each way out after
 * subscribing goes through _finish(), which drops the subscription and clears _requestPath, the
 * mark that a request is open.
 */
#include "platform/PicturePicker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPicturePicker, "sonvira.picker", QtInfoMsg)

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

// The chooser's filter: a name and its patterns (kind 0: a glob), D-Bus type (sa(us)).
struct Filter
{
    QString name;
    QList<std::pair<uint, QString>> patterns;
};

// The nesting of begin and end calls is what gives the D-Bus type, so it must mirror operator>>
// and the struct exactly.
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name;
    // The element type is named up front so that even an empty list has a signature.
    argument.beginArray(qMetaTypeId<std::pair<uint, QString>>());
    for (const auto& [kind, pattern] : filter.patterns) {
        argument.beginStructure();
        argument << kind << pattern;
        argument.endStructure();
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name;
    argument.beginArray();
    // The target may already hold patterns, and the loop below only appends.
    filter.patterns.clear();
    while (!argument.atEnd()) {
        uint kind = 0;
        QString pattern;
        argument.beginStructure();
        argument >> kind >> pattern;
        argument.endStructure();
        filter.patterns.append({kind, pattern});
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Filter)

PicturePicker::PicturePicker(QObject* parent) : QObject(parent)
{
    // Qt D-Bus must know all three before a QVariant holding filters can be sent: the pair for
    // (us), Filter for current_filter, and the list for filters.
    qDBusRegisterMetaType<std::pair<uint, QString>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

QString PicturePicker::startFolder()
{
    // The location may be unknown or name a folder that does not exist; both cases end in the home
    // folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void PicturePicker::open(const QString& title)
{
    if (!_requestPath.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Here unavailable() is emitted before open() returns, unlike the error from the portal
    // further down, which comes later.
    if (!bus.isConnected()) {
        emit unavailable();
        return;
    }
    // The answer comes as a signal on a path named by our token: listen before asking.
    const QString token = u"sonvira%1"_s.arg(QRandomGenerator::global()->generate());
    // The portal forms the path from the caller's bus name without its colon and with dots as
    // underscores: ":1.42" becomes "1_42", and the path ends in "/request/1_42/" and the token. If
    // this differs from the portal's own path, the answer is not heard.
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    _requestPath = u"%1/request/%2/%3"_s.arg(portalPath, sender, token);
    bus.connect(portalService, _requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s, this,
                SLOT(_onResponse(uint, QVariantMap)));

    const Filter images{u"Изображения"_s,
                        {{0, u"*.jpg"_s},
                         {0, u"*.jpeg"_s},
                         {0, u"*.png"_s},
                         {0, u"*.webp"_s},
                         {0, u"*.gif"_s},
                         {0, u"*.bmp"_s}}};
    // encodeName() gives the bytes the file system uses for the name, and a QByteArray travels as
    // a byte array, not as a string.
    QByteArray folder = QFile::encodeName(startFolder());
    folder.append('\0'); // the portal takes the folder as a NUL-terminated byte string
    const QVariantMap options{{u"handle_token"_s, token},
                              {u"accept_label"_s, u"Выбрать"_s},
                              {u"modal"_s, true},
                              {u"multiple"_s, false},
                              {u"filters"_s, QVariant::fromValue(QList<Filter>{images})},
                              {u"current_filter"_s, QVariant::fromValue(images)},
                              {u"current_folder"_s, folder}};
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, u"org.freedesktop.portal.FileChooser"_s, u"OpenFile"_s);
    call << QString() << title << options;
    // Owned by the picker, so the watcher goes with it if no reply has come by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            qCDebug(lcPicturePicker) << "no portal file chooser:" << reply.error().message();
            // Before the signal, so that a slot may call open() again at once; with the path still
            // set that call would be ignored.
            _finish();
            emit unavailable();
        }
    });
}

void PicturePicker::_onResponse(uint response, const QVariantMap& results)
{
    // Ends the request first, for the same reason as in the error case; the results are passed in
    // and stay valid.
    _finish();
    const QStringList uris = results.value(u"uris"_s).toStringList();
    // The request asked for a single file, so the first address is the choice. A cancel may bring
    // none, which gives an empty URL.
    const QUrl file = uris.isEmpty() ? QUrl() : QUrl(uris.first());
    // 0 is a choice; 1 a cancel, 2 another end. Only a local file is taken.
    if (response == 0 && file.isLocalFile())
        emit picked(file);
    else
        emit cancelled();
}

void PicturePicker::_finish()
{
    if (_requestPath.isEmpty())
        return;
    // The arguments must equal those given to connect(), or the subscription stays. The path is
    // therefore cleared only afterwards.
    QDBusConnection::sessionBus().disconnect(portalService, _requestPath, u"org.freedesktop.portal.Request"_s,
                                             u"Response"_s, this, SLOT(_onResponse(uint, QVariantMap)));
    _requestPath.clear();
}
