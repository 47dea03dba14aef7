#pragma once

// The process's resident memory as /proc/self/status gives it, for the memory benchmarks.

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <malloc.h>

// A field of /proc/self/status, such as "VmRSS" or "VmHWM", in MiB; 0 when it cannot be read.
inline double StatusMegabytes(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(QString(R"(%1:\s+(\d+) kB)").arg(field)).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

// Starts the peak resident memory (VmHWM) again from the present resident memory, after the
// allocator has given back what earlier iterations freed.
inline void ResetPeakResident() {
    malloc_trim(0);
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
