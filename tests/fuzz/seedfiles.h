#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <utility>

// Writes each (name, contents) of a seed corpus into the folder given on the
// command line: 0 when all are written, 1 after saying which one was not, 2
// (with the usage) when no single folder is given.
inline int writeSeeds(int argc, char **argv, const QList<std::pair<QString, QByteArray>> &files) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const auto &[name, data] : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
