#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Every picture the windows show, by the name the program uses for it. They
// travel inside the program as Qt resources, drawn from their vector sources
// in assets/pictures, so they stay sharp at any size and screen density.
namespace pictures {

// The splash, the main menu's background and the read-me screen's banner.
inline const QString kSplash = QStringLiteral(":/pictures/splash.svg");
inline const QString kMenuBackground = QStringLiteral(":/pictures/menu-background.svg");
inline const QString kBanner = QStringLiteral(":/pictures/banner.svg");

// The back button of the exercise screens (the addition-and-subtraction
// screen has its traffic light instead).
inline const QString kBack = QStringLiteral(":/pictures/back.svg");

// The addition-and-subtraction screen: the start button, the back button, and
// the faces shown for a right and for a wrong answer.
inline const QString kCheckMark = QStringLiteral(":/pictures/check.svg");
inline const QString kTrafficLight = QStringLiteral(":/pictures/traffic-light.svg");
inline const QString kSmilingFace = QStringLiteral(":/pictures/smile.svg");
inline const QString kFrowningFace = QStringLiteral(":/pictures/frown.svg");

// The multiplication test's shuffle button.
inline const QString kShuffle = QStringLiteral(":/pictures/shuffle.svg");

// The counting screen: its start and stop buttons and the three built-in
// pictures that fill the picture grid.
inline const QString kStartCounting = QStringLiteral(":/pictures/count-start.svg");
inline const QString kStopCounting = QStringLiteral(":/pictures/count-stop.svg");
inline const QString kApple = QStringLiteral(":/pictures/apple.svg");
inline const QString kStar = QStringLiteral(":/pictures/star.svg");
inline const QString kFish = QStringLiteral(":/pictures/fish.svg");

inline const QStringList kAll = {
    kSplash,       kMenuBackground, kBanner,       kBack,    kCheckMark,
    kTrafficLight, kSmilingFace,    kFrowningFace, kShuffle, kStartCounting,
    kStopCounting, kApple,          kStar,         kFish,
};

// The window icon, drawn for each size a desktop asks for: title bars and
// task bars take the small ones, task switchers and the desktop entry the
// large ones. The rasters are made from the icon's vector sources by
// assets/pictures/tools/icon-rasters.sh.
inline constexpr std::array kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

inline QString iconRaster(int size) {
    return QStringLiteral(":/pictures/icon/kelvaro-%1.png").arg(size);
}

} // namespace pictures
