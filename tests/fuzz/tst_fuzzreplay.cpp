// Every kept input of the readers' fuzz targets (their seeds and the inputs that once broke a reader)
// read again through the same readers.
#include "Readers.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Qt Test runs keptInputRead once for each row that keptInputRead_data adds, and both tests take
// their files from corpus(). The replay itself checks only that the file opens; what a reader does
// wrong has to show through the reader, such as by a crash.
class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    // A reader whose folder is missing or empty would add no rows below, and its absence would
    // pass without a failure.
    void everyReaderHasInputs()
    {
        for (const FuzzReaders::Reader& reader : FuzzReaders::all())
            QVERIFY2(!corpus(reader).isEmpty(), reader.name);
    }

    void keptInputRead_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("path");
        for (const FuzzReaders::Reader& reader : FuzzReaders::all()) {
            for (const QString& path : corpus(reader))
                QTest::newRow(
                    qPrintable(QStringLiteral("%1/%2").arg(reader.name, QFileInfo(path).fileName())))
                    << QString::fromLatin1(reader.name) << path;
        }
    }
    void keptInputRead()
    {
        QFETCH(QString, reader);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FuzzReaders::find(reader)->read(file.readAll());
    }

private:
    // A folder that does not exist lists no entries, so the result is then an empty list, not an
    // error.
    static QStringList corpus(const FuzzReaders::Reader& reader)
    {
        const QDir dir(QStringLiteral(SONVIRA_FUZZ_CORPUS "/") + QLatin1String(reader.name));
        QStringList paths;
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            paths.append(dir.filePath(name));
        return paths;
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
