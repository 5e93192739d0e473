#include "app/QmlPlugins.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// Every QML file of the app compiles and resolves its types. A type that fails inside a file
// shows up elsewhere only as "X is not a type", so each file is checked on its own.
class TestQmlCompile : public QObject
{
    Q_OBJECT

private slots:
    void everyFileCompiles_data()
    {
        QTest::addColumn<QString>("url");
        QDirIterator files(QStringLiteral(":/Sonvira"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QTest::newRow(qPrintable(path)) << QStringLiteral("qrc") + path;
        }
    }
    void everyFileCompiles()
    {
        QFETCH(QString, url);
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(url));
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
    }
};

QTEST_MAIN(TestQmlCompile)
#include "tst_qmlcompile.moc"
