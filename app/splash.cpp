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
    // The native window is made now rather than when it is shown: the window
    // manager is asked for its frame as it is made (applyWindowDesign), and
    // answers while the rest of the splash is built and readied for showing,
    // instead of while the window waits to be mapped.
    winId();
    // The picture is a little larger than the client area, as designed.
    picture = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 7575, 5415), this);
    picture->setPicture(pictures::kSplash);
    // Shown only once the window is (setVisible): see there.
    picture->hide();
    endTimer = new SwitchTimer(QStringLiteral("Timer1"), startup::kSplashIntervalMs, true, this);
    connect(endTimer, &QTimer::timeout, this, &Splash::endSplash);
}

void Splash::setVisible(bool visible) {
    // A child shown together with its window announces itself to the
    // accessibility bridge before the window is mapped, and the first such
    // announcement starts the bridge: it loads its plugins and connects to the
    // session bus (a thread of its own, waited for). Shown just after the
    // window was mapped, the picture is in the splash's first drawing all the
    // same, and the bridge starts while the window manager frames the window.
    QWidget::setVisible(visible);
    if (visible)
        picture->show();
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
