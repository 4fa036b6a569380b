#pragma once
// The program's one download routine. The whole resource at an http(s) URL goes into the
// file at a local path, replacing it, in blocks of 4096 bytes. From the second block on
// FR_WaitFTP's list shows "Загружено <n> килобайт" for what arrived before the block, and
// a Cancel there stops the download after the block.
//
// True only for a 2xx reply that arrived whole and was not cancelled; an empty 200 gives
// true and an empty file. Anything else (an error status, a broken connection, a time-out,
// Cancel) gives false and leaves no file at the path: the bytes go to a temporary file
// beside it, renamed only on success, so a half download is never taken for the whole.

#include <QString>

bool DownloadFile(const QString &url, const QString &path);
