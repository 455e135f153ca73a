/*
 * Shows a picture until a timer fires, then closes and deletes the window and calls the function
 * it was given. A flag set by the timer handler tells the close handler whether to let the window
 * go.
 */
#include "form2.h"

#include "imagebox.h"
#include "pictures.h"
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

Form2::Form2(std::function<void()> showMainMenu)
    : QWidget(nullptr, Qt::Window), showMainMenu_(std::move(showMainMenu)) {
    setObjectName(QStringLiteral("Form2"));
    applyWindowDesign(this, design());
    // The picture is a little larger than the client area, as designed.
    Image1 = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 7575, 5415), this);
    Image1->setPicture(pictures::kSplash);
    Timer1 = new SwitchTimer(QStringLiteral("Timer1"), 6000, true, this);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
}

void Form2::Timer1_Timer() {
    // Set before close(), because closeEvent() would otherwise refuse the request.
    unloading_ = true;
    Timer1->setEnabled(false);
    close();
    // Deletion waits for the event loop, so the stored function can still be called on the next
    // line.
    deleteLater();
    showMainMenu_();
}

void Form2::closeEvent(QCloseEvent *event) {
    if (unloading_)
        event->accept();
    else
        event->ignore();
}
