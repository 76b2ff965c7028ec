// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>

// A new picture, its memory backed by the kernel's large pages where it can: taking a large
// picture's memory 4 KiB page by page cost half of its load (bench/FilesBench.cpp). Null when
// the memory cannot be had.
QImage newPicture(QSize size, QImage::Format format);
