#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QIcon;
class QWidget;

// The program's title, used for message boxes that name no title of their own.
inline const QString kProgramTitle = QStringLiteral("Kelvaro");

namespace look {

inline const QColor kWindowColour{0x80, 0x80, 0xff};
inline const QColor kPanelColour{0xc0, 0xc0, 0xff};
inline const QColor kSlotColour{0xff, 0xff, 0xff};

// The font families the windows' design names. They are Windows fonts; on other
// desktops installFontSubstitutions() maps them to Debian's Amiri, and to Noto
// Kufi Arabic (DejaVu Sans for the Latin letters).
inline const QString kArabicFamily = QStringLiteral("Traditional Arabic");
inline const QString kSansFamily = QStringLiteral("MS Sans Serif");

// The sans-serif font is drawn no smaller than this: at the design's 8.25
// points (11 pixels) the dots of its Arabic letters run into their letters or
// into one another on a screen of 96 dpi, and at 14 pixels ش's three dots
// still do at 1x.
constexpr int kSmallestSansPixels = 15;

void installFontSubstitutions();

// Bold design fonts at a size in points, held as pixels at 96 dpi; the
// sans-serif one no smaller than kSmallestSansPixels, and in its regular face
// at that size (see sansFont).
QFont arabicFont(double points);
QFont sansFont(double points);

// Grows a captioned control (a label or a button) just enough to hold its
// caption whole, as its size hint asks, and never shrinks it: in width away
// from the side its text starts at (a right-to-left check box keeps its box
// where it was), or as much at each side for a label that centres its
// caption, and in height by as much above as below.
void holdCaption(QWidget *control);

// Fills the widget's background with the colour (its own, not inherited by children).
void setBackground(QWidget *widget, const QColor &colour);
void setTextColour(QWidget *widget, const QColor &colour);

// Everything the whole application shares: right-to-left layout, the Fusion
// style (the same look on every desktop), the font substitutions and the
// Arabic translations of Qt's own buttons and dialogs.
void applyApplicationLook(QApplication &app);

// The icon every window bears, at every size a desktop asks for.
QIcon windowIcon();

// Sets the icon of every window. Passing all its sizes to the window system
// takes a little while, so the program does it once its first window is on
// its way; windows already shown take it at once.
void applyWindowIcon();

} // namespace look
