#pragma once

#include <QChar>
#include <QString>

// The names the program's windows carry on the desktop, as patterns for
// desktop::waitForWindow and desktop::windowsNamed.

// The main menu: its name is padded with blanks that centre it in the title bar.
inline const QString kMenuName = QStringLiteral("^ {64}Kelvaro$");

// The screens' titles as the program shows them: a left-to-right mark, so that
// the leading blanks stand at the left, then the caption.
inline const QString kTableName =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {90}جـــــدول الـــضـــرب$");
inline const QString kArithmeticName =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {89}الـــجــمـــع والــــطــــرح$");
inline const QString kQuizName =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {69}اختبار على جدول الضرب$");
inline const QString kCountingName =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {81}تعلم الأعداد$");
inline const QString kReadMeName =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {42}اقرأنـــــــي {2}$");

// The text peer the drag tests start beside the program.
inline const QString kPeerName = QStringLiteral("^Kelvaro text peer$");
