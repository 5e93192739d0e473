#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// Asks the desktop's own file chooser for a picture, through the XDG desktop portal
// (org.freedesktop.portal.FileChooser on the session bus), opening in the listener's Pictures
// folder. Where no portal answers (no session bus, no portal service), it says so with
// unavailable() and the caller shows a picker of its own, opening in the same folder.
class PicturePicker : public QObject
{
    Q_OBJECT

public:
    explicit PicturePicker(QObject* parent = nullptr);

    // The listener's Pictures folder where it exists, else the home folder.
    static QString startFolder();

    // Opens the chooser with `title`; one of the signals below follows. A request while one is
    // open is ignored: the chooser the listener sees answers it.
    void open(const QString& title);

signals:
    void picked(const QUrl& file);
    void cancelled();
    void unavailable();

private slots:
    void _onResponse(uint response, const QVariantMap& results);

private:
    void _finish();

    QString _requestPath; // the portal's request being answered; empty when none
};
