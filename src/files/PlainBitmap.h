#pragma once

#include <QImage>

class QFile;

// Reads an uncompressed 24-bit Windows bitmap (BI_RGB, bottom-up or top-down) by reading its
// rows from the file straight into the picture: such a bitmap's rows are laid out as a
// QImage::Format_BGR888 picture's are. Qt's own reader converts pixel by pixel and takes three
// times as long on a large picture (bench/FilesBench.cpp). Returns a null image when the file
// is any other kind of bitmap, so that Qt's reader decides. Throws ToolkitError when the file
// is shorter than its header says or the picture's memory cannot be had.
QImage readPlainBitmap(QFile &file);
