#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace platform {

// Reads from device until its end, but never more than limit bytes: the size
// a FIFO or a growing file reports says nothing, so a reader that refuses
// files over some size asks for one byte more and looks at what came.
// Unlike QIODevice::read(limit), which takes a buffer of the whole limit
// before it reads a byte, this takes what the device holds: a regular file
// in one read of its size, anything else in steps that grow with it.
// Errors show in device.error(), as with QIODevice::read.
QByteArray ReadAtMost(QIODevice& device, qint64 limit);

} // namespace platform
