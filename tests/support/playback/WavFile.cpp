/*
 * Writes the 44-byte RIFF header and then the samples in one forward pass, possible because the
 * length is computed before the first byte goes out.
 */
#include "WavFile.h"

#include <QDataStream>
#include <QFile>

#include <cmath>
#include <numbers>

bool writeSineWav(const QString& path, int durationMs, int frequencyHz, int sampleRate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The product is taken in 64 bits: 600 ms at 8000 Hz gives 4800 samples, so 9600 data bytes.
    const quint32 samples = quint32(qint64(sampleRate) * durationMs / 1000);
    const quint32 dataBytes = samples * 2;

    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // Counts what follows this field: 36 more header bytes and the data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(dataBytes);
    for (quint32 i = 0; i < samples; ++i) {
        const double t = double(i) / sampleRate;
        out << qint16(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * frequencyHz * t)));
    }
    return out.status() == QDataStream::Ok && file.flush();
}
