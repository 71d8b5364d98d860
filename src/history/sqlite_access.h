#pragma once

#include "history/history_access.h"

#include <QString>

#include <optional>

// How an SQLite history file is opened: the URI handed to SQLite for the access wanted, or
// nullopt with the reason in words (the file or folder named, and what to do) when the file
// cannot be opened so. For writing, a missing file is created here, readable and writable by
// its owner only; SQLite gives its -wal and -shm files the same mode. Nothing that exists has
// its mode changed. For reading, a file this program may write is opened for writing too, so
// that SQLite removes the -wal and -shm files it makes; the connection then keeps its
// statements to reading (PRAGMA query_only).
std::optional<QString> sqliteOpeningUri(const QString &path, HistoryAccess access, QString *error);
