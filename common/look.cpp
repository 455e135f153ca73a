#include "look.h"

#include "pictures.h"
#include "twips.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace look {

void installFontSubstitutions() {
    QFont::insertSubstitution(kArabicFamily, QStringLiteral("Amiri"));
    // Noto Kufi Arabic draws the Arabic letters and the digits; DejaVu Sans
    // the Latin letters and signs it lacks.
    QFont::insertSubstitutions(kSansFamily,
                               {QStringLiteral("Noto Kufi Arabic"), QStringLiteral("DejaVu Sans")});
}

static QFont designFont(const QString &family, double points) {
    QFont font(family);
    font.setPixelSize(pointsToPixels(points));
    return font;
}

QFont arabicFont(double points) {
    QFont font = designFont(kArabicFamily, points);
    font.setBold(true);
    // Amiri's thin joins between letters, smoothed at their place, fade to a
    // light grey at these sizes and the words fall apart; fitted to whole
    // pixels they stay drawn.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont sansFont(double points) {
    QFont font = designFont(kSansFamily, points);
    // The small captions are drawn in the regular face: in the bold one the
    // dots of ش and ت run into one another at their size. The design's
    // larger sizes, which hold numbers, stay bold.
    const bool small = font.pixelSize() <= kSmallestSansPixels;
    font.setPixelSize(std::max(font.pixelSize(), kSmallestSansPixels));
    font.setWeight(small ? QFont::Normal : QFont::Bold);
    // Fitted to whole pixels, the dots are pushed together: they are drawn at
    // their exact place instead.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void holdCaption(QWidget *control) {
    const QSize wanted = control->sizeHint();
    QRect place = control->geometry();
    const int wider = std::max(0, wanted.width() - place.width());
    const int taller = std::max(0, wanted.height() - place.height());
    const auto *label = qobject_cast<const QLabel *>(control);
    if (label && (label->alignment() & Qt::AlignHCenter))
        place.adjust(-wider / 2, 0, wider - wider / 2, 0);
    else if (control->layoutDirection() == Qt::RightToLeft)
        place.setLeft(place.left() - wider);
    else
        place.setRight(place.right() + wider);
    place.adjust(0, -taller / 2, 0, taller - taller / 2);
    control->setGeometry(place);
}

void setBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // Buttons are painted from the Button role and plain widgets from Window, so both are set.
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    // Without this a plain child widget leaves its background unpainted and its parent shows
    // through.
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void applyApplicationLook(QApplication &app) {
    installFontSubstitutions();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setFont(sansFont(8.25));

    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

QIcon windowIcon() {
    QIcon icon;
    for (const int size : pictures::kIconSizes)
        icon.addFile(pictures::iconRaster(size), QSize(size, size));
    return icon;
}

void applyWindowIcon() {
    QApplication::setWindowIcon(windowIcon());
}

} // namespace look
