#pragma once
// The Video command and the video window.

#include <QString>
#include <cstdint>

// Plays a lecture clip in the video window; an empty file closes the window.
void PlayVideo(const QString &file, const QString &x, const QString &y, int16_t effect,
               int16_t speed, int16_t mode, float start);
// Quitting: the video window goes.
void UnloadVideoWindow();
