// SPDX-License-Identifier: MIT
#include "platform/PictureMemory.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

QImage newPicture(QSize size, QImage::Format format)
{
    QImage picture(size, format);
#ifdef Q_OS_LINUX
    constexpr quintptr Large = quintptr(2) << 20;
    const auto start = quintptr(picture.constBits());
    const quintptr from = (start + Large - 1) & ~(Large - 1);
    const quintptr to = (start + quintptr(picture.sizeInBytes())) & ~(Large - 1);
    // Only the whole large pages inside it; the advice changes nothing else about the memory.
    if (!picture.isNull() && to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
    return picture;
}
