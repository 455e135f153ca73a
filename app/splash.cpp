#include "splash.h"

#include "imagebox.h"
#include "pictures.h"
#include "startup.h"
#include "switchtimer.h"
#include "twips.h"
#include "window.h"

#include <QCloseEvent>

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(49, u' ') + QStringLiteral("Kelvaro");
    d.clientSize = twipsSize(7515, 5385);
    d.sizable = false;
    d.movable = true;
    return d;
}

} // namespace

Splash::Splash(std::function<void()> showMainMenu)
    : QWidget(nullptr, Qt::Window), showMainMenu_(std::move(showMainMenu)) {
    setObjectName(QStringLiteral("Form2"));
    applyWindowDesign(this, design());
    // The picture is a little larger than the client area, as designed.
    picture = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 7575, 5415), this);
    picture->setPicture(pictures::kSplash);
    endTimer = new SwitchTimer(QStringLiteral("Timer1"), startup::kSplashIntervalMs, true, this);
    connect(endTimer, &QTimer::timeout, this, &Splash::endSplash);
}

void Splash::endSplash() {
    unloading_ = true;
    endTimer->setEnabled(false);
    close();
    deleteLater();
    showMainMenu_();
}

void Splash::closeEvent(QCloseEvent *event) {
    if (unloading_)
        event->accept();
    else
        event->ignore();
}
