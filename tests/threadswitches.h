#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

// Sums the context switches, voluntary or not, of the threads of this process
// that `counted(threadId, name)` selects: each one is a wake-up of that thread.
template <typename Predicate> long threadSwitches(Predicate counted) {
    long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !counted(task.toInt(), comm.readAll().trimmed()))
            continue;
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return total;
}
