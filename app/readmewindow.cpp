#include "readmewindow.h"

#include "imagebox.h"
#include "look.h"
#include "pictures.h"
#include "twips.h"

#include <QLabel>

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(42, u' ') + QStringLiteral("اقرأنـــــــي") + QString(2, u' ');
    d.clientSize = twipsSize(7935, 6645);
    d.controlBox = true;
    d.minimizeButton = true;
    d.background = look::kWindowColour;
    return d;
}

enum class Colour { HighlightText, Default };

struct LabelDesign {
    int index;
    QRect place; // twips
    const char16_t *text;
    double points;
    Qt::Alignment alignment;
    Colour colour;
};

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop;

const LabelDesign kLabels[] = {
    {1, {0, 1320, 7935, 495}, u"تعليمات", 15.75, kCentred, Colour::HighlightText},
    {0,
     {0, 1920, 7815, 975},
     u"الحمد لله رب العالمين والصلاة والسلام على أشرف الأنبياء والمرسلين نبينا محمد وعلى آله "
     u"وصحبه أجمعين ...؛",
     15.75,
     kRight,
     Colour::HighlightText},
    {2,
     {0, 2880, 7815, 975},
     u"يسرني أن أقدم لكم هذا البرنامج وكلي أمل أن ينال على استحسانكم وأن يحقق الهدف المنشود من "
     u"وراء تصميمه ",
     15.75,
     kRight,
     Colour::HighlightText},
    {3, {0, 3960, 7815, 975}, u"", 15.75, kRight, Colour::HighlightText},
    {7, {480, 5040, 2175, 495}, u"مع تحيات", 14.25, kCentred, Colour::Default},
    {8, {120, 5400, 2775, 495}, u"فريق تطوير كلفارو", 14.25, kCentred, Colour::Default},
    {9, {600, 5760, 2055, 375}, u"برمجة وتصميم", 14.25, kCentred, Colour::Default},
    {6, {120, 6120, 3495, 495}, u"نتمنى لأطفالنا تعلما ممتعا", 14.25, kCentred, Colour::Default},
};

} // namespace

ReadMeWindow::ReadMeWindow(QWidget *owner)
    : ScreenWindow(QStringLiteral("Form6"), design(), owner) {
    banner = new ImageBox(QStringLiteral("Image1"), twipsRect(0, 0, 7935, 1215), this);
    banner->setPicture(pictures::kBanner);

    for (const LabelDesign &d : kLabels) {
        auto *label = new QLabel(QString::fromUtf16(d.text), this);
        label->setObjectName(controlName(QStringLiteral("Label1"), d.index));
        label->setGeometry(twipsRect(d.place.x(), d.place.y(), d.place.width(), d.place.height()));
        label->setFont(look::arabicFont(d.points));
        label->setAlignment(d.alignment);
        label->setWordWrap(true);
        // The labels are drawn on the window's own colour without filling
        // their boxes, and grow downwards to hold their text whole: Amiri,
        // which stands in for the design's font, has a taller line, and a
        // filled box would cut off the descenders of the line above it.
        // Two pixels more keep the lowest letters off the box's edge.
        const int needed = label->heightForWidth(label->width()) + 2;
        if (needed > label->height())
            label->resize(label->width(), needed);
        if (d.colour == Colour::HighlightText)
            look::setTextColour(label, palette().color(QPalette::HighlightedText));
        textLabels.insert(d.index, label);
    }
}
