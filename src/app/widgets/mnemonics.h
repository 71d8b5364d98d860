#pragma once

#include <QChar>
#include <QString>

// The keyboard mnemonics of captions: "&Открыть" is shown «Открыть» with the О underlined and
// chosen with Alt+О; "&&" is a plain ampersand.

// The caption as it is drawn, without the mnemonic's marker.
QString withoutMnemonic(const QString &caption);
// The letter Alt chooses the caption with, upper case; a null QChar when it has none.
QChar mnemonicOf(const QString &caption);
