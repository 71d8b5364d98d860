#pragma once

#include <QString>

// Text that came from outside (a Bluetooth name as the radio gave it) as it may be shown to
// people in a terminal or a window. A control character (C0, DEL, C1), a line or paragraph
// separator and a bidirectional embedding, override or isolate would move the cursor, ring the
// bell, break the line or reorder what follows: each becomes "\xNN" ("\uNNNN" above U+00FF), so
// that it stays visible without acting. Any other text comes back as it is.
QString displaySafe(const QString &text);
