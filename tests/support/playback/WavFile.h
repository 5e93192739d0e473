#pragma once

#include <QString>

// Writes a mono 16-bit PCM WAV file holding a sine tone; false when the file cannot be written.
bool writeSineWav(const QString& path, int durationMs, int frequencyHz = 440, int sampleRate = 8000);
