#pragma once

// What an opening of the history may do to the database.
enum class HistoryAccess {
    // Reads only: no statement writes and nothing is created. A missing SQLite file is an
    // error; a file that cannot be written (a read-only folder or file system, another user's
    // history) is read as it stands, leaving no -wal or -shm file behind that a store could not
    // use. A PostgreSQL connection's transactions are read-only.
    Read,
    // Stores (and reads): a missing SQLite file is created, readable by its owner only, in a
    // folder that must exist; a file, or its -wal or -shm, that cannot be written is refused
    // here, before SQLite touches anything.
    Write,
};
