#pragma once
// Media files made at test time: a PCM WAV tone and a short MJPEG clip in an AVI
// container, both of which the GStreamer back end plays without any download.

#include <QByteArray>
#include <QColor>
#include <QString>

namespace mediatest {

// 16-bit mono PCM: a quiet sine tone of the given length.
QByteArray makeWav(int lengthMs, int sampleRate = 8000);

// An AVI with one MJPEG video stream: `frames` frames at `fps`, each a flat picture of
// width x height with the frame number drawn on it.
QByteArray makeMjpegAvi(int width, int height, int frames, int fps);

// Writes bytes to a file; true when every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace mediatest
