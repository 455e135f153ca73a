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
inline const QString kForm4Name =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {89}الـــجــمـــع والــــطــــرح$");
inline const QString kForm7Name =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {69}اختبار على جدول الضرب$");
inline const QString kForm5Name =
    QStringLiteral("^") + QChar(0x200E) + QStringLiteral(" {81}تعلم الأعداد$");

// The text peer the drag tests start beside the program.
inline const QString kPeerName = QStringLiteral("^Kelvaro text peer$");
