#pragma once

#include "history/history_backend.h"

// Within the schema's lock and the transaction of its caller, from schema version 1, which knew
// an analyser by its identifier's text: different identifier bytes may read alike ("100111111"
// is 64 0B 0B 0B and 0A 01 6F 0B), so one device of version 1 may hold several analysers.
// Every identified device is keyed on the identifier's bytes and type code of its downloads'
// main data; a device whose downloads carry several is split, one device per analyser:
// - each download goes to the analyser of its main data; one without (kept under the Bluetooth
//   address, then joined) to the analyser whose first download with main data from the same
//   address came after it, as the join did, else the nearest one before it;
// - each record to the analyser of the download that brought it, and also to every other one
//   whose downloads' stored answers hold it (the same bytes as the same occurrence): a record
//   stored once may have come from both, and each keeps it at the same place in its order;
// - a download's note of records overwritten since the previous download is dropped when that
//   previous download was another analyser's (the numbers of two analysers do not compare).
// Address-only devices keep their address. A device without any main data to key it on stops
// the migration with the reason: nothing is changed.
bool migrateToIdentifierBytes(HistoryBackend &backend, QString *error);
