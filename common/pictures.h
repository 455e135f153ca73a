#pragma once

#include <QString>

// The pictures that the windows show, shipped in the program's resources.
namespace pictures {

inline const QString kIcon = QStringLiteral(":/pictures/icon.svg");
inline const QString kSplash = QStringLiteral(":/pictures/splash.svg");
inline const QString kMenuBackground = QStringLiteral(":/pictures/menu-background.svg");
inline const QString kBack = QStringLiteral(":/pictures/back.svg");
inline const QString kBanner = QStringLiteral(":/pictures/banner.svg");

} // namespace pictures
