/*
 * Handles ampersand mnemonic markers in captions. A lone trailing '&' is kept as text and gives no
 * mnemonic. "A&&B&c" is shown as "A&Bc" with mnemonic 'C'.
 */
#include "app/widgets/mnemonics.h"

QString withoutMnemonic(const QString &caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&&" leaves one ampersand, "&x" the x
        shown += caption[i];
    }
    return shown;
}

QChar mnemonicOf(const QString &caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        // Skips the second ampersand of "&&" so that it cannot mark the following letter.
        ++i;
    }
    return {};
}
