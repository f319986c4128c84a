#include "platform/bounded_read.h"

#include <QIODevice>

#include <algorithm>

namespace platform {

namespace {

constexpr qint64 kFirstStep = 64 * 1024;
constexpr qint64 kLargestStep = 16 * 1024 * 1024;

// A regular file says how much is left; one byte more than that finds its
// end (or that it grew) without a second buffer.
qint64 FirstStep(const QIODevice& device, qint64 limit) {
    if (device.isSequential())
        return std::min(kFirstStep, limit);
    return std::clamp(device.size() - device.pos() + 1, qint64(1), limit);
}

} // namespace

QByteArray ReadAtMost(QIODevice& device, qint64 limit) {
    QByteArray bytes;
    if (limit <= 0)
        return bytes;
    qint64 step = FirstStep(device, limit);
    while (bytes.size() < limit) {
        const qsizetype before = bytes.size();
        const qint64 wanted = std::min(step, limit - before);
        bytes.resize(before + wanted);
        const qint64 got = device.read(bytes.data() + before, wanted);
        bytes.resize(before + std::max(got, qint64(0)));
        // A regular file reads short only at its end; a FIFO whenever the
        // writer has not written more yet, so it is read until it says end.
        if (got <= 0 || (got < wanted && !device.isSequential()))
            break;
        step = std::min(step * 2, kLargestStep);
    }
    return bytes;
}

} // namespace platform
